#pragma once
// Why an ad could not be loaded or played.

#include <string>

namespace AdsClient {

enum class AdErrorType { adLoadingFailed, adPlayingFailed };

class AdError {
  public:
    AdError(AdErrorType type, std::string message) : type_(type), message_(std::move(message)) {}
    AdErrorType type() const { return type_; }
    const std::string& message() const { return message_; }

  private:
    AdErrorType type_;
    std::string message_;
};

}  // namespace AdsClient
