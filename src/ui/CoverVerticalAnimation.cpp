#include "ui/CoverVerticalAnimation.h"
