// The main dialog's look, pixel for pixel: each state a person sees is rendered offscreen and
// compared with its reference picture in tests/app/reference/. A change to painting, layout,
// fonts or colours that moves a single pixel fails here; the picture as rendered and a map of
// the differing pixels go to the artefacts for review.
//
// When a change of the look is meant, make the pictures anew and commit them with it:
//   WENDLE_UPDATE_REFERENCE=1 scripts/test.sh -R ReferenceImage
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing.h"
#include "platform/windows/testing.h"
#include "platform/windows/window_registry.h"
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

class ReferenceImage : public TorvinClockRefused {
   protected:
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

    void ExpectLooksAsBefore(const char* name) const {
        const QImage actual = Render();
        ASSERT_FALSE(actual.isNull()) << "the dialog could not be rendered";
        if (std::getenv("WENDLE_UPDATE_REFERENCE") == nullptr) {
            ExpectSameAsReference((std::string(name) + "_shown").c_str(), name, Shown());
        }
        ExpectSameAsReference(name, name, actual);
    }

    // `picture` is saved under `name` when it differs from reference `reference`.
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
};

TEST_F(ReferenceImage, Idle) {
    Open();
    ExpectLooksAsBefore("idle");
}

// Go disables itself and the services while the cycle runs; the reply is in blue.
TEST_F(ReferenceImage, TimeReplyWhileRunning) {
    ASSERT_NO_FATAL_FAILURE(
        ProbeOnce(testsupport::TIME_PORT, testsupport::Behaviour::TimeReply(TIME_REPLY), IDC_TIME));
    ExpectLooksAsBefore("time_reply_running");
}

// A reply of several lines, then Stop: the buttons are enabled again, the reply stays.
TEST_F(ReferenceImage, DayTimeReplyAfterStop) {
    ASSERT_NO_FATAL_FAILURE(ProbeOnce(testsupport::DAYTIME_PORT,
                                      testsupport::Behaviour::SendThenClose(
                                          "Friday, July 26, 1996 12:00:00-PDT\r\nsecond line\r\n"),
                                      IDC_DAYTIME));
    Command(IDC_STOP);
    ExpectLooksAsBefore("daytime_reply_stopped");
}

TEST_F(ReferenceImage, FailureInRed) {
    Open();
    SetText(IDC_HOST, "127.0.0.1");  // nothing listens on port 23
    GoByHand();
    ASSERT_TRUE(resultIsError);
    ExpectLooksAsBefore("failure_red");
}

// Each service selected, with the fields it shows. The three services the dialog hides are
// shown and enabled first, as they would look were they offered.
struct ServiceCase {
    const char* name;
    int button;
    bool hidden;
};

class ReferenceImageOfService : public ReferenceImage,
                                public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ReferenceImageOfService, Selected) {
    Open();
    const ServiceCase& service = GetParam();
    if (service.hidden) {
        for (int id : {IDC_QUOTE, IDC_FINGER, IDC_USERS}) {
            ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
            EnableWindow(GetDlgItem(dialog, id), TRUE);
        }
    }
    Select(service.button);
    ASSERT_TRUE(Checked(service.button));
    ExpectLooksAsBefore((std::string("service_") + service.name).c_str());
}

INSTANTIATE_TEST_SUITE_P(Each, ReferenceImageOfService,
                         ::testing::Values(ServiceCase{"tovo", IDC_TOVO, false},
                                           ServiceCase{"daytime", IDC_DAYTIME, false},
                                           ServiceCase{"time", IDC_TIME, false},
                                           ServiceCase{"quote", IDC_QUOTE, true},
                                           ServiceCase{"finger", IDC_FINGER, true},
                                           ServiceCase{"users", IDC_USERS, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
