// Where the help window opens: whole on the dialog's screen, at every display scale, and beside
// the dialog (over none of it) where the screen has room beside it. Each row runs on an
// offscreen screen of its size, in a process of its own.
#include <gtest/gtest.h>

#include <QRect>
#include <ostream>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "support/scaled_run.h"

namespace {

struct Screen {
    const char* name;
    int width, height;  // pixels
    const char* scale;
    bool beside;  // whether there is room beside the centred dialog
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

// A page reads well at 520 x 480; beside the dialog it may be narrower, but never below 300.
const Screen screens[] = {
    {"small_at_1", 800, 600, "1", false},    {"small_at_1_5", 800, 600, "1.5", false},
    {"small_at_2", 800, 600, "2", false},    {"xga_at_1", 1024, 768, "1", false},
    {"xga_at_1_5", 1024, 768, "1.5", false}, {"xga_at_2", 1024, 768, "2", false},
    {"wide_at_1", 1920, 1080, "1", true},    {"wide_at_1_5", 1920, 1080, "1.5", true},
    {"wide_at_2", 1920, 1080, "2", false},
};

BOOL Unanswering(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

QRect RectOf(const RECT& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

class HelpWindowPlace : public ::testing::TestWithParam<Screen> {};

TEST_P(HelpWindowPlace, FitsTheScreenBesideTheDialogWhereThereIsRoom) {
    const Screen& screen = GetParam();
    if (!testsupport::RunsOnScreen(screen.scale, screen.width, screen.height)) return;
    const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Unanswering);
    ASSERT_NE(dialog, 0);
    // Centred, as the program puts it.
    RECT placed;
    GetWindowRect(dialog, &placed);
    const int width = placed.right - placed.left;
    const int height = placed.bottom - placed.top;
    const QRect shown(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MoveWindow(dialog, (shown.width() - width) / 2, (shown.height() - height) / 2, width, height,
               FALSE);
    GetWindowRect(dialog, &placed);

    ASSERT_TRUE(WinHelp(dialog, "WENDLE.HLP", HELP_INDEX, 0));
    platform::testing::ProcessMessages(100);
    RECT inside, frame;
    ASSERT_TRUE(platform::testing::HelpWindowRect(&inside, &frame));
    const QRect help = RectOf(frame);
    const QRect page = RectOf(inside);
    const QRect theDialog = RectOf(placed);
    EXPECT_TRUE(shown.contains(help))
        << "the help window at " << help.x() << "," << help.y() << " " << help.width() << "x"
        << help.height() << " leaves the screen of " << shown.width() << "x" << shown.height();
    EXPECT_GE(page.width(), std::min(300, shown.width() - (help.width() - page.width())));
    EXPECT_LE(page.width(), 520);
    EXPECT_EQ(page.height(), std::min(480, shown.height() - (help.height() - page.height())));
    EXPECT_EQ(!help.intersects(theDialog), screen.beside)
        << "the dialog at " << theDialog.x() << "," << theDialog.y() << " " << theDialog.width()
        << "x" << theDialog.height() << ", the help window at " << help.x() << "," << help.y()
        << " " << help.width() << "x" << help.height();
    WinHelp(dialog, "WENDLE.HLP", HELP_QUIT, 0);
    platform::testing::DestroyDialog(dialog);
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpWindowPlace, ::testing::ValuesIn(screens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
