// Makes the control a template item names, by its class and style.
#pragma once

#include <memory>

#include "platform/dialogs/control_window.h"

namespace platform {

std::unique_ptr<ControlWindow> CreateControl(HWND dialog, const DialogItemTemplate& item,
                                             QWidget* parent);

}  // namespace platform
