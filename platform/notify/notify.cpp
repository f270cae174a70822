// The program's notifications: its texts made what a person reads, and handed to the
// notifier, which asks the service.
#include "platform/notify/notify.h"

#include <QString>
#include <QStringList>
#include <string_view>

#include "platform/notify/detail/notifier.h"
#include "platform/windows/text_display.h"

namespace {

// The characters of a window text as its control shows them, line breaks as "\n".
QString ShownText(const char* text) {
    if (text == nullptr) return {};
    return platform::DisplayLines(std::string_view(text)).join(QLatin1Char('\n'));
}

}  // namespace

BOOL NotifyDesktop(HWND window, const char* summary, const char* body, UINT urgency) {
    platform::notify::Notifier* notifier = platform::notify::Notifier::instance();
    if (notifier == nullptr) return FALSE;
    const bool asked = notifier->show({window, ShownText(summary), ShownText(body), urgency});
    return asked ? TRUE : FALSE;
}
