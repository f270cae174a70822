// The main dialog's look, pixel for pixel: each state a person sees is rendered offscreen and
// compared with its reference picture in tests/app/reference/. A change to painting, layout,
// fonts or colours that moves a single pixel fails here; the picture as rendered and a map of
// the differing pixels go to the artefacts for review. The dialog's look is its own: under a
// dark desktop it must show the very same pixels. At display scale 2 it has pictures of its
// own.
//
// When a change of the look is meant, make the pictures anew and commit them with it:
//   WENDLE_UPDATE_REFERENCE=1 scripts/test.sh -R ReferenceImage
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_registry.h"
#include "support/scaled_run.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

const QString referenceDirectory = QStringLiteral(WENDLE_SOURCE_DIR "/tests/app/reference");

// 1996-07-22 12:00:00 UTC as an RFC 868 value.
constexpr std::uint32_t TIME_REPLY = 3047025600u;

struct Difference {
    int pixels = 0;
    QRect box;
};

Difference Compare(const QImage& actual, const QImage& expected, QImage* map) {
    Difference found;
    *map = QImage(actual.size(), QImage::Format_RGB32);
    map->fill(Qt::white);
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) == expected.pixel(x, y)) continue;
            ++found.pixels;
            found.box |= QRect(x, y, 1, 1);
            map->setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return found;
}

// The desktop around the dialog: its palette and its display scale.
struct Look {
    const char* scale;     // as QT_SCALE_FACTOR gives it
    bool dark;             // a dark palette on the application, as a dark desktop theme sets it
    const char* pictures;  // what the reference pictures' names end in
};

class ReferenceImage : public TorvinClockRefused {
   public:
    // One state of the dialog a person sees, and how the test brings the dialog to it.
    struct Scene {
        const char* name;
        void (*arrange)(ReferenceImage& test);
    };
    static std::vector<Scene> Scenes();

   protected:
    void SetUp() override {
        TorvinClockRefused::SetUp();
        // A steady text cursor: a focused field looks the same whenever it is rendered.
        flashTime_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override {
        QApplication::setCursorFlashTime(flashTime_);
        TorvinClockRefused::TearDown();
    }

    // A key pressed where the focus is.
    void Press(Qt::Key key) const {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(focused, &press);
        QApplication::sendEvent(focused, &release);
        platform::testing::ProcessMessages(100);
    }

    QImage Render() const {
        platform::testing::ProcessMessages(200);
        QTemporaryDir scratch;
        const std::string path = QDir(scratch.path()).filePath("shown.png").toStdString();
        if (!platform::testing::SaveWindowImage(dialog, path)) return QImage();
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }

    // What the window shows now: what its paints so far have left in its backing store, one
    // change over another, as a screen would show it.
    QImage Shown() const {
        platform::testing::ProcessMessages(200);
        platform::WindowObject* object = platform::FindWindowObject(dialog);
        QWidget* window = object != nullptr ? object->widget() : nullptr;
        if (window == nullptr || window->screen() == nullptr) return QImage();
        return window->screen()
            ->grabWindow(window->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Compares the dialog with reference picture `reference`; what differs is kept under
    // `name`. The offscreen platform grabs a scaled window's backing store cut to its unscaled
    // size, so at another scale only the rendered picture is compared.
    void ExpectLooksAsBefore(const std::string& reference, const std::string& name,
                             bool alsoShown) const {
        const QImage actual = Render();
        ASSERT_FALSE(actual.isNull()) << "the dialog could not be rendered";
        if (std::getenv("WENDLE_UPDATE_REFERENCE") == nullptr && alsoShown) {
            ExpectSameAsReference((name + "_shown").c_str(), reference.c_str(), Shown());
        }
        ExpectSameAsReference(name.c_str(), reference.c_str(), actual);
    }

    // `actual` is saved under `name` when it differs from reference `reference`.
    void ExpectSameAsReference(const char* name, const char* reference,
                               const QImage& actual) const {
        ASSERT_FALSE(actual.isNull()) << name << ": no picture";
        const QString file = QString::fromLatin1(reference) + ".png";
        const QString referencePath = QDir(referenceDirectory).filePath(file);
        if (std::getenv("WENDLE_UPDATE_REFERENCE") != nullptr) {
            ASSERT_TRUE(QDir().mkpath(referenceDirectory));
            ASSERT_TRUE(actual.save(referencePath, "PNG")) << referencePath.toStdString();
            return;
        }
        const QImage expected = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << "no reference picture " << referencePath.toStdString()
                                        << "; make it with WENDLE_UPDATE_REFERENCE=1";

        const char* artefacts = std::getenv("WENDLE_ARTEFACTS");
        const QDir out(artefacts != nullptr ? artefacts : QDir::tempPath());
        ASSERT_TRUE(QDir().mkpath(out.path()));
        ASSERT_EQ(actual.size(), expected.size())
            << name << ": the dialog is " << actual.width() << "x" << actual.height()
            << ", its reference " << expected.width() << "x" << expected.height();
        QImage map;
        const Difference difference = Compare(actual, expected, &map);
        if (difference.pixels == 0) return;
        actual.save(out.filePath(QString::fromLatin1(name) + "_actual.png"), "PNG");
        map.save(out.filePath(QString::fromLatin1(name) + "_difference.png"), "PNG");
        ADD_FAILURE() << name << ": " << difference.pixels << " pixels differ within ("
                      << difference.box.x() << "," << difference.box.y() << ") "
                      << difference.box.width() << "x" << difference.box.height()
                      << "; the picture shown and the difference are in "
                      << out.path().toStdString();
    }

    // Runs one probe against a server answering as `behaviour` says, with the cycle driven
    // by the test; the reply has been read when this returns.
    void ProbeOnce(std::uint16_t port, testsupport::Behaviour behaviour, int service) {
        testsupport::LoopbackServer server(port, std::move(behaviour));
        ASSERT_TRUE(server.listening()) << server.error();
        Open();
        SetText(IDC_HOST, "127.0.0.1");
        Select(service);
        GoByHand();
        ASSERT_TRUE(platform::testing::ProcessMessagesUntil(
            [&] { return Text(IDC_RECEIVED) == "1"; }, 5000))
            << Text(IDC_RESULT);
    }

    // Each service selected, with the fields it shows. The three services the dialog hides are
    // shown and enabled first, as they would look were they offered.
    static void SelectService(ReferenceImage& test, int button, bool hidden) {
        test.Open();
        if (hidden) {
            for (int id : {IDC_QUOTE, IDC_FINGER, IDC_USERS}) {
                ShowWindow(GetDlgItem(test.dialog, id), SW_SHOW);
                EnableWindow(GetDlgItem(test.dialog, id), TRUE);
            }
        }
        test.Select(button);
        ASSERT_TRUE(test.Checked(button));
    }

   private:
    int flashTime_ = 0;
};

std::vector<ReferenceImage::Scene> ReferenceImage::Scenes() {
    return {
        // As it opens, with the focus on Tovo.
        {"idle", [](ReferenceImage& test) { test.Open(); }},
        // Go disables itself and the services while the cycle runs; the reply is in blue.
        {"time_reply_running",
         [](ReferenceImage& test) {
             test.ProbeOnce(testsupport::TIME_PORT, testsupport::Behaviour::TimeReply(TIME_REPLY),
                            IDC_TIME);
         }},
        // A reply of several lines, then Stop: the buttons are enabled again, the reply stays.
        {"daytime_reply_stopped",
         [](ReferenceImage& test) {
             test.ProbeOnce(testsupport::DAYTIME_PORT,
                            testsupport::Behaviour::SendThenClose(
                                "Friday, July 26, 1996 12:00:00-PDT\r\nsecond line\r\n"),
                            IDC_DAYTIME);
             test.Command(IDC_STOP);
         }},
        {"failure_red",
         [](ReferenceImage& test) {
             test.Open();
             test.SetText(IDC_HOST, "127.0.0.1");  // nothing listens on port 23
             test.GoByHand();
             ASSERT_TRUE(resultIsError);
         }},
        {"service_tovo", [](ReferenceImage& test) { SelectService(test, IDC_TOVO, false); }},
        {"service_daytime", [](ReferenceImage& test) { SelectService(test, IDC_DAYTIME, false); }},
        {"service_time", [](ReferenceImage& test) { SelectService(test, IDC_TIME, false); }},
        {"service_quote", [](ReferenceImage& test) { SelectService(test, IDC_QUOTE, true); }},
        {"service_finger", [](ReferenceImage& test) { SelectService(test, IDC_FINGER, true); }},
        {"service_users", [](ReferenceImage& test) { SelectService(test, IDC_USERS, true); }},
        // The right arrow moves the focus, and the choice, from Tovo to DayTime.
        {"focus_radio",
         [](ReferenceImage& test) {
             test.Open();
             test.Press(Qt::Key_Right);
             ASSERT_TRUE(test.Checked(IDC_DAYTIME));
         }},
        // Tab leaves the services for the host field, whose text it selects.
        {"focus_field",
         [](ReferenceImage& test) {
             test.Open();
             test.Press(Qt::Key_Tab);
         }},
        // Past the fields to Go: its face's underline, and the pack's dotted rectangle.
        {"focus_button",
         [](ReferenceImage& test) {
             test.Open();
             for (int i = 0; i < 3; ++i) test.Press(Qt::Key_Tab);
         }},
    };
}

// A dark desktop for the length of a test: a dark palette for the application and for the
// classes of controls that desktop themes give palettes of their own.
class DarkDesktop {
   public:
    DarkDesktop() : before_(QApplication::palette()) { Set(QColor(53, 53, 53)); }
    ~DarkDesktop() {
        QApplication::setPalette(before_);
        for (const char* name : classes) QApplication::setPalette(before_, name);
    }
    // The theme changes while the dialog is open, to another dark one.
    void Change() { Set(QColor(30, 30, 40)); }

   private:
    static constexpr const char* classes[] = {"QAbstractButton", "QRadioButton", "QCheckBox",
                                              "QLineEdit", "QLabel"};
    static void Set(const QColor& window) {
        const QColor light(Qt::white);
        QPalette dark(light, window, window.lighter(150), window.darker(150), window.darker(120),
                      light, QColor(Qt::red), window.darker(130), window);
        dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(QPalette::HighlightedText, Qt::black);
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 110));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 110, 110));
        QApplication::setPalette(dark);
        for (const char* name : classes) QApplication::setPalette(dark, name);
        platform::testing::ProcessMessages(50);
    }

    QPalette before_;
};

struct Case {
    ReferenceImage::Scene scene;
    Look look;
};

// Named by its scene, also where the test's name is listed with its value.
void PrintTo(const Case& value, std::ostream* out) {
    *out << value.scene.name;
}

std::vector<Case> CasesOf(const Look& look, std::initializer_list<std::string_view> names = {}) {
    std::vector<Case> cases;
    for (const ReferenceImage::Scene& scene : ReferenceImage::Scenes()) {
        if (names.size() == 0 || std::find(names.begin(), names.end(), scene.name) != names.end())
            cases.push_back({scene, look});
    }
    return cases;
}

class ReferenceImages : public ReferenceImage, public ::testing::WithParamInterface<Case> {};

TEST_P(ReferenceImages, LookAsBefore) {
    const auto& [scene, look] = GetParam();
    if (!testsupport::RunsAtScale(look.scale)) return;
    if (look.dark && std::getenv("WENDLE_UPDATE_REFERENCE") != nullptr)
        GTEST_SKIP() << "the pictures are made under the light desktop";
    std::optional<DarkDesktop> desktop;
    if (look.dark) desktop.emplace();
    ASSERT_NO_FATAL_FAILURE(scene.arrange(*this));
    if (desktop) desktop->Change();
    const std::string picture = std::string(scene.name) + look.pictures;
    ExpectLooksAsBefore(picture, look.dark ? "dark_" + picture : picture,
                        std::string_view(look.scale) == "1");
}

// The help window keeps the dialog's light look under a dark desktop, pixel for pixel.
class HelpWindowLook : public ReferenceImage, public ::testing::WithParamInterface<bool> {};

TEST_P(HelpWindowLook, IsTheDialogsLightLook) {
    const bool dark = GetParam();
    if (dark && std::getenv("WENDLE_UPDATE_REFERENCE") != nullptr)
        GTEST_SKIP() << "the pictures are made under the light desktop";
    std::optional<DarkDesktop> desktop;
    if (dark) desktop.emplace();
    Open();
    Command(IDC_HELP);
    platform::testing::ProcessMessages(200);
    if (desktop) desktop->Change();
    platform::testing::ProcessMessages(200);
    QTemporaryDir scratch;
    const std::string path = QDir(scratch.path()).filePath("help.png").toStdString();
    ASSERT_TRUE(platform::testing::SaveHelpWindowImage(path)) << "no help window";
    const QImage shown = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    ExpectSameAsReference(dark ? "dark_help_window" : "help_window", "help_window", shown);
}

INSTANTIATE_TEST_SUITE_P(Desktops, HelpWindowLook, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

const auto sceneName = [](const auto& info) { return std::string(info.param.scene.name); };

INSTANTIATE_TEST_SUITE_P(Light, ReferenceImages, ::testing::ValuesIn(CasesOf({"1", false, ""})),
                         sceneName);
// The same pictures under a dark desktop.
INSTANTIATE_TEST_SUITE_P(DarkDesktop, ReferenceImages,
                         ::testing::ValuesIn(CasesOf({"1", true, ""})), sceneName);
INSTANTIATE_TEST_SUITE_P(Scale2, ReferenceImages,
                         ::testing::ValuesIn(CasesOf({"2", false, "_scale2"},
                                                     {"idle", "time_reply_running"})),
                         sceneName);

}  // namespace
}  // namespace apptest
