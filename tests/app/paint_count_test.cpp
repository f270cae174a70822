// What a tick and its probe paint: the texts that changed, each once, and nothing behind them;
// a text set again unchanged, or set while hidden, paints and lays out nothing.
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <map>
#include <set>
#include <string>

#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_registry.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

// 1996-07-22 12:00:00 UTC as an RFC 868 value.
constexpr std::uint32_t TIME_REPLY = 3047025600u;

// Counts the paint events of every widget, and the layout requests of the dialog.
class PaintCounter : public QObject {
   public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<const QObject*, int> paints;
    int layoutRequests = 0;
    int passes = 0;  // paint passes over a window

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        if (event->type() == QEvent::LayoutRequest) ++layoutRequests;
        if (event->type() == QEvent::UpdateRequest) ++passes;
        return false;
    }
};

class PaintCount : public TorvinClockRefused {
   protected:
    QWidget* Widget(int id) const {
        platform::WindowObject* object = platform::FindWindowObject(GetDlgItem(dialog, id));
        return object != nullptr ? object->widget() : nullptr;
    }
    QWidget* DialogWidget() const { return platform::FindWindowObject(dialog)->widget(); }

    // The widgets painted, apart from edit fields, whose caret blinks whenever it likes.
    std::set<const QObject*> Painted(const PaintCounter& counter) const {
        std::set<const QObject*> painted;
        for (const auto& [widget, count] : counter.paints) {
            if (count == 0 || qobject_cast<const QLineEdit*>(widget) != nullptr) continue;
            if (qobject_cast<const QLineEdit*>(widget->parent()) != nullptr) continue;
            painted.insert(widget);
        }
        return painted;
    }
};

TEST_F(PaintCount, ATimeProbePaintsTheTextsThatChangedOnceEach) {
    testsupport::LoopbackServer server(testsupport::TIME_PORT,
                                       testsupport::Behaviour::TimeReply(TIME_REPLY));
    ASSERT_TRUE(server.listening()) << server.error();
    Open();
    SetText(IDC_HOST, "127.0.0.1");
    SetText(IDC_INTERVAL, "1");
    Select(IDC_TIME);
    GoByHand();
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 1; }));
    platform::testing::ProcessMessages(200);

    PaintCounter counter;
    ProbeTick();
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 2; }));
    platform::testing::ProcessMessages(200);

    // The time on line and both counts changed; the result line went to "Reading" and back to
    // the same reply, so it may paint once.
    for (const int id : {IDC_TIME_ON_LINE, IDC_SENT, IDC_RECEIVED})
        EXPECT_EQ(counter.paints[Widget(id)], 1) << "control " << id;
    EXPECT_LE(counter.paints[Widget(IDC_RESULT)], 1);
    std::set<const QObject*> expected{Widget(IDC_TIME_ON_LINE), Widget(IDC_SENT),
                                      Widget(IDC_RECEIVED), Widget(IDC_RESULT)};
    for (const QObject* widget : Painted(counter)) {
        EXPECT_TRUE(expected.count(widget) != 0)
            << "painted again: " << widget->metaObject()->className() << " "
            << (widget == DialogWidget() ? "(the dialog)" : "")
            << (qobject_cast<const QLabel*>(widget) != nullptr
                    ? qobject_cast<const QLabel*>(widget)->text().toStdString()
                    : std::string());
    }
    EXPECT_EQ(counter.layoutRequests, 0);
    // One pass for the tick's texts and one for the reply's, which comes a moment later.
    EXPECT_LE(counter.passes, 2);
}

TEST_F(PaintCount, AnUnchangedTextOrAHiddenOneDoesNothingUntilShown) {
    Open();
    SetText(IDC_TIME_ON_LINE, "00:00:06");
    platform::testing::ProcessMessages(200);
    PaintCounter counter;
    SetText(IDC_SENT, "0");                 // as it was
    SetText(IDC_CHARGE, "$1.50");           // hidden
    SetText(IDC_TIME_ON_LINE, "00:00:06");  // as it was
    SetText(IDC_TIME_ON_LINE, "00:00:07");
    SetText(IDC_TIME_ON_LINE, "00:00:07");
    platform::testing::ProcessMessages(200);
    EXPECT_EQ(Painted(counter), std::set<const QObject*>{Widget(IDC_TIME_ON_LINE)});
    EXPECT_EQ(counter.paints[Widget(IDC_TIME_ON_LINE)], 1);
    EXPECT_EQ(counter.layoutRequests, 0);

    auto* charge = qobject_cast<QLabel*>(Widget(IDC_CHARGE));
    ASSERT_NE(charge, nullptr);
    ShowWindow(GetDlgItem(dialog, IDC_CHARGE), SW_SHOW);
    platform::testing::ProcessMessages(200);
    EXPECT_EQ(charge->text().toStdString(), "$1.50") << "the text set while hidden, once shown";
    EXPECT_EQ(counter.paints[charge], 1);
}

}  // namespace
}  // namespace apptest
