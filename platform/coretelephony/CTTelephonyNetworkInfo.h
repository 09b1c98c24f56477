#pragma once
// The radio the device is on. This machine has none, so the current radio access technology is none
// unless a test sets one; the process reset clears it.

#include <optional>
#include <string>

namespace CoreTelephony {

inline const std::string CTRadioAccessTechnologyGPRS = "CTRadioAccessTechnologyGPRS";
inline const std::string CTRadioAccessTechnologyEdge = "CTRadioAccessTechnologyEdge";
inline const std::string CTRadioAccessTechnologyCDMA1x = "CTRadioAccessTechnologyCDMA1x";
inline const std::string CTRadioAccessTechnologyWCDMA = "CTRadioAccessTechnologyWCDMA";
inline const std::string CTRadioAccessTechnologyHSDPA = "CTRadioAccessTechnologyHSDPA";
inline const std::string CTRadioAccessTechnologyHSUPA = "CTRadioAccessTechnologyHSUPA";
inline const std::string CTRadioAccessTechnologyCDMAEVDORev0 = "CTRadioAccessTechnologyCDMAEVDORev0";
inline const std::string CTRadioAccessTechnologyCDMAEVDORevA = "CTRadioAccessTechnologyCDMAEVDORevA";
inline const std::string CTRadioAccessTechnologyCDMAEVDORevB = "CTRadioAccessTechnologyCDMAEVDORevB";
inline const std::string CTRadioAccessTechnologyeHRPD = "CTRadioAccessTechnologyeHRPD";
inline const std::string CTRadioAccessTechnologyLTE = "CTRadioAccessTechnologyLTE";

class CTTelephonyNetworkInfo {
  public:
    CTTelephonyNetworkInfo();

    // None on this machine unless a test set one.
    std::optional<std::string> currentRadioAccessTechnology() const;

    // For tests: what every instance reports from now on (none: no radio).
    static void setCurrentRadioAccessTechnology(std::optional<std::string> technology);
};

}  // namespace CoreTelephony
