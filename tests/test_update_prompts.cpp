// The manual update's message boxes, on Qt's offscreen platform (no screen
// needed). Not the minimal one: on Windows a message box, once shown, asks
// the platform's native interface for its window's system menu, and the
// minimal platform has no such interface (Qt reads through a null pointer).
#include "manual_update.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using tabrix::update::MessageBoxPrompts;

namespace {

class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_update_prompts";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. Registration happens
// during static initialisation, before the tests run.
const auto *const kApplication = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Once the next message box shows, notes what it shows and presses `button`
// (or closes the box when `button` is NoButton).
void answerNextBox(SeenBox &seen, QMessageBox::StandardButton button)
{
    // A zero timer fires only once events are processed, so the press happens inside waitFor,
    // after the caller has opened its box. `seen` is held by reference and must live until then.
    QTimer::singleShot(0, [&seen, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failed assertion leaves only this lambda, so the test itself carries on.
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->standardButtons()};
        if (button == QMessageBox::NoButton)
            box->reject();
        else
            box->button(button)->click();
    });
}

// Runs the event loop until `done` holds (at most ten seconds).
void waitFor(const std::function<bool()> &done)
{
    // A timeout returns silently, so callers must check their condition again afterwards.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(UpdatePromptBoxes, AskOffersOkAndNo)
{
    struct Case {
        QMessageBox::StandardButton press;
        bool accepted;
    };
    for (const Case c : {Case{QMessageBox::Ok, true}, Case{QMessageBox::No, false},
                         Case{QMessageBox::NoButton, false}}) {
        MessageBoxPrompts prompts(nullptr);
        SeenBox seen;
        std::optional<bool> answer;
        prompts.ask(QStringLiteral("获取到最新版本：7.06，是否进行更新？"), [&](bool ok) { answer = ok; });
        // This tests whether the optional is filled, which keeps "not called yet" apart from an
        // answer of false.
        EXPECT_FALSE(answer) << "the box answers later, not inside ask";
        answerNextBox(seen, c.press);
        waitFor([&] { return answer.has_value(); });
        // An empty optional equals neither true nor false, so a timeout fails here too.
        EXPECT_EQ(answer, c.accepted);
        EXPECT_EQ(seen.title, QStringLiteral("版本更新"));
        EXPECT_EQ(seen.text, QStringLiteral("获取到最新版本：7.06，是否进行更新？"));
        EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::No);
    }
}

TEST(UpdatePromptBoxes, InformShowsTheMessageWithOk)
{
    MessageBoxPrompts prompts(nullptr);
    SeenBox seen;
    bool closed = false;
    prompts.inform(QStringLiteral("网络连接出现问题！！！"), [&] { closed = true; });
    EXPECT_FALSE(closed);
    answerNextBox(seen, QMessageBox::Ok);
    waitFor([&] { return closed; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(seen.title, QStringLiteral("版本更新"));
    EXPECT_EQ(seen.text, QStringLiteral("网络连接出现问题！！！"));
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}
