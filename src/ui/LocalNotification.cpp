/*
 * Defines the defaulted constructor; the class adds no behaviour.
 */
#include "ui/LocalNotification.h"

namespace lvt {

LocalNotification::LocalNotification() = default;

}  // namespace lvt
