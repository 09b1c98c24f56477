/*
 * Formats a byte count with the largest fitting unit, in steps of 1024.
 */
#include "service/UnitsBase.h"

#include <cstdio>

namespace lvt {

std::string UnitsBase::readableUnit() const {
    char buffer[64];
    const double b = static_cast<double>(bytes);
    if (bytes < 1024)
        std::snprintf(buffer, sizeof buffer, "%lld bytes", static_cast<long long>(bytes));
    else if (bytes < 1048576)
        std::snprintf(buffer, sizeof buffer, "%.2f KB", b / 1024);
    else if (bytes <= 1073741823)
        std::snprintf(buffer, sizeof buffer, "%.2f MB", b / 1024 / 1024);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f GB", b / 1024 / 1024 / 1024);
    return buffer;
}

}  // namespace lvt
