#pragma once
// The client's default request manager over one URL session (60 s time-out, certificates verified, no
// extra header fields). URL text is used exactly as given, never re-encoded.
//
//   HTTPClient::Session::defaultSession()
//       .request(apiBase + "home")
//       ->responseString([](const HTTPClient::Result<std::string>& r) { ... });

#include <memory>
#include <optional>
#include <string>

#include "httpclient/DataRequest.h"
#include "httpclient/DownloadRequest.h"
#include "httpclient/HTTPTypes.h"
#include "network/URLSession.h"

namespace HTTPClient {

class Session {
  public:
    // The default manager (remade by the process reset).
    static Session& defaultSession();

    // GET, HEAD and DELETE carry the parameters in the query; other methods as a form body.
    std::shared_ptr<DataRequest> request(const std::string& url, HTTPMethod method = HTTPMethod::get,
                                         const std::optional<Parameters>& parameters = std::nullopt,
                                         const std::optional<HTTPHeaders>& headers = std::nullopt,
                                         const RequestLimits& limits = {});
    std::shared_ptr<DownloadRequest> download(const std::string& url, DownloadDestination destination,
                                              HTTPMethod method = HTTPMethod::get,
                                              const std::optional<Parameters>& parameters = std::nullopt,
                                              const std::optional<HTTPHeaders>& headers = std::nullopt);

    // The URL session underneath ("get all tasks, cancel each").
    const std::shared_ptr<Foundation::URLSession>& session() const { return session_; }
    // Cancels the tasks running now (a snapshot taken at the call; the cancelling happens on a later turn).
    void cancelAllRequests();

    explicit Session(Foundation::URLSessionConfiguration configuration);

  private:
    std::optional<Foundation::URLRequest> makeRequest(const std::string& url, HTTPMethod method,
                                                      const std::optional<Parameters>& parameters,
                                                      const std::optional<HTTPHeaders>& headers,
                                                      const RequestLimits& limits = {}) const;
    std::shared_ptr<Foundation::URLSession> session_;
};

}  // namespace HTTPClient
