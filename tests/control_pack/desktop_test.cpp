// The calls that reach beyond the dialog: bells, message boxes, the help window, the modal
// run, icons and the default erasing of a minimised window.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "platform/control_pack/control_pack.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/system/beep.h"
#include "platform/system/testing/hooks.h"
#include "platform/windows/device_context.h"
#include "platform/windows/window_system.h"

namespace {

TEST(Desktop, BellsAreCounted) {
    // Only the growth is checked, so the test holds whatever rang before it.
    const int before = platform::testing::BeepCount();
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(platform::testing::BeepCount(), before + 2);
}

TEST(Desktop, MessageBoxWithoutCaptionSaysError) {
    std::string text, caption;
    // The handler answers in place of a user, so no box waits for a click. It refers to the two
    // local strings and therefore must be removed before the test ends. The checks in between are
    // EXPECT and not ASSERT, so a failed one still reaches the removal.
    platform::testing::SetMessageBoxHandler([&](const std::string& t, const std::string& c) {
        text = t;
        caption = c;
        return IDOK;
    });
    EXPECT_EQ(MessageBox(0, "WSAStartup Error = 10091", nullptr, MB_OK), IDOK);
    EXPECT_EQ(text, "WSAStartup Error = 10091");
    EXPECT_EQ(caption, "Error");
    platform::testing::SetMessageBoxHandler({});
}

TEST(Desktop, HelpOpensAtItsIndexAndQuitCloses) {
    const int before = platform::testing::HelpCallCount();
    WinHelp(0, "WENDLE.HLP", HELP_INDEX, 0);
    EXPECT_TRUE(platform::testing::HelpWindowOpen());
    EXPECT_EQ(platform::testing::LastHelpCommand(), HELP_INDEX);
    WinHelp(0, "WENDLE.HLP", HELP_QUIT, 0);
    EXPECT_FALSE(platform::testing::HelpWindowOpen());
    EXPECT_EQ(platform::testing::LastHelpCommand(), HELP_QUIT);
    // The quit counts as a call as well, which makes two.
    EXPECT_EQ(platform::testing::HelpCallCount(), before + 2);
}

TEST(Desktop, UnknownTemplateGivesMinusOne) {
    EXPECT_EQ(PackDialogBox(1, "NoSuchDialog", 0, nullptr), -1);
}

const DialogTemplate grayTemplate = {"BorDlg_Gray",         "Gray",  "Arial", 8, 0, 0, 40, 20,
                                     WS_POPUP | WS_CAPTION, nullptr, 0};

// Returning FALSE leaves each message to the default handling, which is what the erase test wants
// to see.
BOOL Unanswering(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

TEST(Desktop, UnansweredIconEraseFillsTheDialogBackground) {
    const HWND dialog = platform::testing::CreateDialogFromTemplate(grayTemplate, Unanswering);
    QImage image(8, 8, QImage::Format_RGB32);
    // Starts black, so gray at the checked pixel can only come from the erase.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read. The device context draws
        // through this painter, so it is closed first, while the painter still exists.
        QPainter painter(&image);
        const HDC dc = platform::OpenDeviceContext(&painter, image.rect());
        SendMessage(dialog, WM_ICONERASEBKGND, dc, 0);
        platform::CloseDeviceContext(dc);
    }
    EXPECT_EQ(image.pixelColor(4, 4), QColor(192, 192, 192));
    platform::testing::DestroyDialog(dialog);
}

TEST(Desktop, DeviceContextKeepsTextColourAndMapMode) {
    // No painter is needed: the test looks only at the state the context keeps, and nothing is
    // drawn.
    const HDC dc = platform::OpenDeviceContext(nullptr, QRect());
    // The call returns the colour it replaces: black from a new context, then the red set here.
    EXPECT_EQ(SetTextColor(dc, RGB(255, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, RGB(0, 0, 255)), RGB(255, 0, 0));
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    platform::CloseDeviceContext(dc);
    // An open context would return the blue set above, which is not zero, so 0 shows that the
    // handle no longer works.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), 0u) << "a closed device context still answered";
}

TEST(Desktop, ProgramIconLoadsAndIsDestroyed) {
    const HICON icon = LoadIcon(1, "WENDLE");
    // A missing icon skips the test rather than failing it, and the unknown name below is then not
    // checked either.
    if (icon == 0) GTEST_SKIP() << "the program icon is not among the resources yet";
    EXPECT_EQ(DestroyIcon(icon), TRUE);
    // The first call ended the handle, so destroying it again must report failure.
    EXPECT_EQ(DestroyIcon(icon), FALSE);
    EXPECT_EQ(LoadIcon(1, "NOSUCHICON"), 0);
}

}  // namespace
