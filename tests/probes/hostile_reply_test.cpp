// Replies that would steer what the user reads: a direction override or a control character
// from a server is drawn, and read out, as a visible symbol, and never reorders the letters.
#include <QAccessible>
#include <QImage>
#include <QWidget>
#include <string>

#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_registry.h"
#include "probe_fixture.h"
#include "probes/services.h"

namespace {

using testsupport::Behaviour;
using testsupport::LoopbackServer;

const std::string override = "\xE2\x80\xAE";     // U+202E, right-to-left override
const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD, what it is shown as

class HostileReply : public ProbeTest {
   protected:
    QWidget* resultWidget() {
        return platform::FindWindowObject(GetDlgItem(dialog.handle(), IDC_RESULT))->widget();
    }
    QImage resultImage() {
        platform::testing::ProcessMessages(200);
        return resultWidget()->grab().toImage();
    }
    QString accessibleName() {
        return QAccessible::queryAccessibleInterface(resultWidget())->text(QAccessible::Name);
    }
    void probeDayTime(const std::string& reply) {
        LoopbackServer server(testsupport::DAYTIME_PORT, Behaviour::SendThenClose(reply));
        ASSERT_TRUE(server.listening()) << server.error();
        ASSERT_TRUE(OpenDayTime(LOOPBACK)) << resultLine();
        ASSERT_TRUE(server.waitForFinished(1));
        ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
        ReadDayTimeReply();
        CloseDayTime();
    }
};

TEST_F(HostileReply, DirectionOverrideIsDrawnAsASymbolAndTheLettersKeepTheirOrder) {
    probeDayTime(override + "evil");
    // The window text is what the server sent; only its showing is disarmed.
    EXPECT_EQ(resultLine(), "Time from 127.0.0.1: " + override + "evil");
    EXPECT_EQ(accessibleName(), QStringLiteral("Time from 127.0.0.1: \uFFFDevil"));
    const QImage shown = resultImage();

    ShowResult(("Time from 127.0.0.1: " + replacement + "evil").c_str(), FALSE);
    EXPECT_EQ(shown, resultImage()) << "the override took effect";
    ShowResult("Time from 127.0.0.1: live", FALSE);
    EXPECT_NE(shown, resultImage());
}

TEST_F(HostileReply, ControlCharactersAreDrawnAsTheirPictures) {
    probeDayTime("a\x1B[2Jb\x07");
    EXPECT_EQ(accessibleName(), QStringLiteral("Time from 127.0.0.1: a\u241B[2Jb\u2407"));
    const QImage shown = resultImage();
    ShowResult("Time from 127.0.0.1: a\xE2\x90\x9B[2Jb\xE2\x90\x87", FALSE);
    EXPECT_EQ(shown, resultImage());
}

}  // namespace
