// Script dialogs and file choosers: what each kind shows and what reaches the page.
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogs.h"

#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Answers every dialog from its fields and records what was asked.
class ScriptedDialogs : public ebank_ui::PageDialogProvider
{
public:
    // One call to the provider. For file choosers title holds the caption; initial holds a
    // prompt's starting text or the save path and is empty for the other kinds.
    struct Asked {
        QString kind;
        QWidget *parent = nullptr;
        QString title;
        QString text;
        QString initial;
    };
    // In the order of the calls, so back() is the latest; tests that loop over cases rely on this.
    std::vector<Asked> asked;

    bool answerYes = false;
    bool answerOk = false;
    QString answerText;
    // Shared by the single-file, folder and save choosers. Empty, as it starts, means the user
    // cancelled.
    QString answerPath;
    QStringList answerPaths;

    // Leaves the alert up until the test closes it.
    std::function<void()> closeInformation;

    QDialog *information(QWidget *parent, const QString &title, const QString &text,
                         std::function<void()> closed) override
    {
        asked.push_back({"information", parent, title, text, QString()});
        // Kept and not called, so a test can look at the page's state while the alert is still
        // open.
        closeInformation = closed;
        // No box exists, so RunJSDialog attaches no cancel handler; that path is tested with the
        // shipped provider further down.
        return nullptr;
    }
    QDialog *question(QWidget *parent, const QString &title, const QString &text,
                      std::function<void(bool)> answered) override
    {
        asked.push_back({"question", parent, title, text, QString()});
        // Answers before returning, unlike the shipped box, so the page already has its answer
        // when RunJSDialog returns.
        answered(answerYes);
        return nullptr;
    }
    QDialog *getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                     std::function<void(bool, const QString &)> answered) override
    {
        // The label is recorded as text, and the text the input starts with as initial.
        asked.push_back({"getText", parent, title, label, text});
        // Keeps to the shipped provider's rule that a cancelled input hands over an empty string.
        answered(answerOk, answerOk ? answerText : QString());
        return nullptr;
    }
    QString getOpenFileName(QWidget *parent, const QString &caption) override
    {
        asked.push_back({"getOpenFileName", parent, caption, QString(), QString()});
        return answerPath;
    }
    QStringList getOpenFileNames(QWidget *parent, const QString &caption) override
    {
        asked.push_back({"getOpenFileNames", parent, caption, QString(), QString()});
        return answerPaths;
    }
    QString getExistingDirectory(QWidget *parent, const QString &caption) override
    {
        asked.push_back({"getExistingDirectory", parent, caption, QString(), QString()});
        return answerPath;
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &startPath) override
    {
        asked.push_back({"getSaveFileName", parent, caption, QString(), startPath});
        return answerPath;
    }
    void critical(QWidget *parent, const QString &title, const QString &text) override
    {
        asked.push_back({"critical", parent, title, text, QString()});
    }
    // The base class would open a real chooser and wait for a user; script dialogs and file
    // choosers do not call this.
    int chooseCertificate(const vennic::X509CertificateList &) override { return -1; }
};

// What the page received through one callback.
struct PageAnswer {
    // Counted and not just flagged, so that a second answer to the same request would show.
    int calls = 0;
    bool success = false;
    QString text;
    bool accepted = false;
    // No test passes -1 as the filter, so a filter that never arrived cannot look like a right
    // one.
    int filter = -1;
    std::vector<QString> paths;
};

class PageDialogsTest : public ::testing::Test
{
protected:
    // The scripted provider is a member of the fixture, so TearDown must put the previous one back
    // before it is destroyed.
    void SetUp() override { previous = ebank_ui::SetPageDialogProvider(&dialogs); }
    void TearDown() override { ebank_ui::SetPageDialogProvider(previous); }

    vennic::RefPtr<vennic::JSDialogCallback> jsCallback(PageAnswer &answer)
    {
        // Writes into the caller's answer by reference, so the answer has to outlive the callback.
        // The tests declare it first.
        return std::make_shared<vennic::JSDialogCallback>([&answer](bool success, const QString &text) {
            ++answer.calls;
            answer.success = success;
            answer.text = text;
        });
    }
    static vennic::RefPtr<vennic::FileDialogCallback> fileCallback(PageAnswer &answer)
    {
        // Also runs with accepted false when the callback is dropped unanswered, which is how
        // these tests see a cancelled chooser.
        return std::make_shared<vennic::FileDialogCallback>(
            [&answer](bool accepted, int filter, const std::vector<QString> &paths) {
                ++answer.calls;
                answer.accepted = accepted;
                answer.filter = filter;
                answer.paths = paths;
            });
    }

    ScriptedDialogs dialogs;
    ebank_ui::PageDialogProvider *previous = nullptr;
    QWidget window;
    const QString origin = QStringLiteral("http://bank.test/");
};

}  // namespace

// The page's script goes on only once its user has closed the box.
TEST_F(PageDialogsTest, AlertShowsOneBoxAndAnswersThePageWhenClosed)
{
    PageAnswer answer;
    // Starts as true so that the check for false proves RunJSDialog cleared it.
    bool suppress = true;
    auto callback = jsCallback(answer);  // held, so only the window could have answered
    EXPECT_TRUE(ebank_ui::RunJSDialog(&window, origin, vennic::JSDIALOGTYPE_ALERT, "x", QString(), callback,
                                      suppress));
    EXPECT_FALSE(suppress);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, "information");
    EXPECT_EQ(dialogs.asked[0].parent, &window);
    EXPECT_EQ(dialogs.asked[0].title, origin);
    EXPECT_EQ(dialogs.asked[0].text, "x");
    // The box is still open at this point, so the page must not have heard anything yet.
    EXPECT_EQ(answer.calls, 0);
    ASSERT_TRUE(dialogs.closeInformation);
    // Plays the user closing the box; only this may lead to the page's answer.
    dialogs.closeInformation();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.success);
}

TEST_F(PageDialogsTest, ConfirmAnswersTrueOnlyForYes)
{
    // Both answers are tried, so a reply that ignored the user's choice would fail one of the two
    // rounds.
    for (bool yes : {true, false}) {
        dialogs.answerYes = yes;
        PageAnswer answer;
        bool suppress = true;
        EXPECT_TRUE(ebank_ui::RunJSDialog(&window, origin, vennic::JSDIALOGTYPE_CONFIRM, "sure?", QString(),
                                          jsCallback(answer), suppress));
        EXPECT_FALSE(suppress);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.success, yes);
        // A confirm has no text to give back, whichever button was chosen.
        EXPECT_TRUE(answer.text.isEmpty());
        EXPECT_EQ(dialogs.asked.back().kind, "question");
        EXPECT_EQ(dialogs.asked.back().title, origin);
        EXPECT_EQ(dialogs.asked.back().text, "sure?");
    }
}

TEST_F(PageDialogsTest, PromptGivesTheEnteredTextOrAnEmptyFailure)
{
    struct Case {
        bool ok;
        QString entered;
        bool success;
        QString reply;
    };
    // The second row takes characters outside ASCII through unchanged; the third is a cancelled
    // input, which must give failure and an empty text.
    const Case cases[] = {
        {true, "abc", true, "abc"},
        {true, QString::fromUtf8("名字 ✓"), true, QString::fromUtf8("名字 ✓")},
        {false, QString(), false, QString()},
    };
    for (const Case &c : cases) {
        dialogs.answerOk = c.ok;
        dialogs.answerText = c.entered;
        // New for each case, so the count of one below belongs to this case alone.
        PageAnswer answer;
        bool suppress = true;
        EXPECT_TRUE(ebank_ui::RunJSDialog(&window, origin, vennic::JSDIALOGTYPE_PROMPT, "name", "abc",
                                          jsCallback(answer), suppress));
        EXPECT_TRUE(suppress);  // left as the engine passed it
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.success, c.success);
        EXPECT_EQ(answer.text, c.reply);
        EXPECT_EQ(dialogs.asked.back().kind, "getText");
        EXPECT_EQ(dialogs.asked.back().text, "name");
        EXPECT_EQ(dialogs.asked.back().initial, "abc");
    }
}

TEST_F(PageDialogsTest, OtherDialogKindsAreLeftToTheEngine)
{
    PageAnswer answer;
    bool suppress = false;
    // Held until the end of the test, so that dropping it cannot add an answer before the count is
    // checked.
    auto callback = jsCallback(answer);
    // 3 is none of the three types that RunJSDialog handles, so it must return false without
    // asking the provider.
    EXPECT_FALSE(ebank_ui::RunJSDialog(&window, origin, static_cast<vennic::JSDialogType>(3), "m", QString(),
                                       callback, suppress));
    EXPECT_FALSE(suppress);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(answer.calls, 0);
}

TEST_F(PageDialogsTest, FileChooserModes)
{
    struct Case {
        int mode;
        const char *kind;
        QString caption;
        QString initial;
    };
    const QString defaultPath = QStringLiteral("/tmp/report.pdf");
    // Lies above the low eight bits that choose the mode, so 3 combined with it must still open
    // the save chooser.
    const int overwritePrompt = 0x01000000;
    // Mode 1 has a test of its own below, since it answers with a list and not with a single path.
    const Case cases[] = {
        {0, "getOpenFileName", QStringLiteral("打开"), QString()},
        {2, "getExistingDirectory", QStringLiteral("选择要上传的文件夹"), QString()},
        {3, "getSaveFileName", QStringLiteral("另存为"), defaultPath},
        {3 | overwritePrompt, "getSaveFileName", QStringLiteral("另存为"), defaultPath},
    };
    dialogs.answerPath = QStringLiteral("/home/u/chosen");
    for (const Case &c : cases) {
        PageAnswer answer;
        // The filter index 2 is only passed through; the check below expects the same number back.
        EXPECT_TRUE(ebank_ui::RunFileDialog(&window, c.mode, defaultPath, 2, fileCallback(answer)));
        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_EQ(dialogs.asked.back().kind, c.kind) << c.mode;
        EXPECT_EQ(dialogs.asked.back().parent, &window);
        EXPECT_EQ(dialogs.asked.back().title, c.caption);
        EXPECT_EQ(dialogs.asked.back().initial, c.initial);
        // One call in all: after a real answer, dropping the callback must not add a cancel.
        EXPECT_EQ(answer.calls, 1);
        EXPECT_TRUE(answer.accepted);
        EXPECT_EQ(answer.filter, 2);
        EXPECT_EQ(answer.paths, std::vector<QString>{"/home/u/chosen"});
    }
}

TEST_F(PageDialogsTest, SeveralFilesKeepQtsOrder)
{
    // Deliberately not in alphabetical order, so sorting the paths on the way would be noticed.
    dialogs.answerPaths = QStringList{"/b/2.txt", "/a/1.txt", "/c/3.txt"};
    PageAnswer answer;
    EXPECT_TRUE(ebank_ui::RunFileDialog(&window, 1, QString(), 0, fileCallback(answer)));
    EXPECT_EQ(dialogs.asked.back().kind, "getOpenFileNames");
    EXPECT_EQ(dialogs.asked.back().title, QStringLiteral("打开"));
    // ASSERT, because the paths mean nothing unless exactly one answer came.
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.paths, (std::vector<QString>{"/b/2.txt", "/a/1.txt", "/c/3.txt"}));
}

TEST_F(PageDialogsTest, CancelledChooserAnswersNothingAndTheEngineSeesACancel)
{
    // The provider's path fields are left empty, so each of the four known modes behaves as if the
    // user had cancelled.
    for (int mode : {0, 1, 2, 3}) {
        PageAnswer answer;
        // The callback is passed as a temporary and no one else holds it, so it is gone, and has
        // reported its cancel, when this call returns.
        EXPECT_TRUE(ebank_ui::RunFileDialog(&window, mode, QString(), 0, fileCallback(answer)));
        // The only call is the callback's own cancel when it is dropped unanswered.
        EXPECT_EQ(answer.calls, 1) << mode;
        EXPECT_FALSE(answer.accepted) << mode;
        EXPECT_TRUE(answer.paths.empty());
    }
}

TEST_F(PageDialogsTest, UnknownModeShowsTheErrorBoxAndCancels)
{
    // If a chooser were opened for the unknown mode, this path would reach the page and the
    // request would count as accepted.
    dialogs.answerPath = QStringLiteral("/never/asked");
    PageAnswer answer;
    EXPECT_TRUE(ebank_ui::RunFileDialog(&window, 4, QStringLiteral("/tmp/a b.pdf"), 0, fileCallback(answer)));
    // Exactly one entry: the error box appears and no chooser before or after it.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, "critical");
    EXPECT_EQ(dialogs.asked[0].title, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("open file \"/tmp/a b.pdf\" for save!"));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.accepted);
}

// The shipped provider's boxes, answered through their buttons once they are up.
class ShippedDialogsTest : public ::testing::Test
{
protected:
    // Runs act on the modal box as soon as it is shown.
    static void whenModal(std::function<void(QWidget *)> act)
    {
        // The choosers below block in an event loop of their own, so act has to be queued before
        // they open. When no modal widget is up yet, the function queues itself again.
        QTimer::singleShot(0, [act] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box) {
                whenModal(act);
                return;
            }
            act(box);
        });
    }
    // Taken when the fixture is built. The other fixture puts the previous provider back after
    // each test, so this is the shipped one.
    ebank_ui::PageDialogProvider &shipped = ebank_ui::CurrentPageDialogProvider();
    // Parent of the boxes, so findChild can reach them; a box still there at the end is deleted
    // with it.
    QWidget window;
};

TEST_F(ShippedDialogsTest, InformationHasOneCloseButtonAndDoesNotWait)
{
    // The box is modal to this window and is checked for being visible, so its parent is shown
    // first.
    window.show();
    int closed = 0;
    shipped.information(&window, "http://bank.test/", "x", [&] { ++closed; });
    // Returned with the box still up: nothing waited for the user.
    auto *box = window.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->windowTitle(), "http://bank.test/");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButton(box->buttons().value(0)), QMessageBox::Close);
    // Tracks the box past its closing; the plain pointer must not be used once the box has been
    // deleted.
    QPointer<QMessageBox> closing(box);
    EXPECT_EQ(closed, 0);
    // The click finishes the box directly, so the count is already 1 on the next line without an
    // event loop.
    box->button(QMessageBox::Close)->click();
    EXPECT_EQ(closed, 1);
    // Deletion is posted as an event and no event loop runs here, so the test delivers it by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());  // gone with its answer
}

TEST_F(ShippedDialogsTest, QuestionIsYesOnlyForYes)
{
    // How the user ends the box, and what the page then hears.
    const std::vector<std::pair<std::function<void(QMessageBox *)>, bool>> cases = {
        {[](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }, true},
        {[](QMessageBox *box) { box->button(QMessageBox::No)->click(); }, false},
        {[](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
    };
    for (const auto &c : cases) {
        int answers = 0;
        bool yes = false;
        shipped.question(&window, "t", "q", [&](bool answer) {
            ++answers;
            yes = answer;
        });
        // Finds this round's box only because the one before was deleted at the end of its round.
        auto *box = window.findChild<QMessageBox *>();
        ASSERT_TRUE(box);
        EXPECT_EQ(answers, 0);  // returned before the user answered
        c.first(box);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(yes, c.second);
        // Without this the closed box would remain a child of the window, and the next findChild
        // could return it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A dialog the engine cancels (the document that asked has gone) takes its box with it, and the
// page hears one dismissal, whatever the kind.
TEST_F(ShippedDialogsTest, ACancelledDialogClosesItsBox)
{
    window.show();
    for (const vennic::JSDialogType type :
         {vennic::JSDIALOGTYPE_ALERT, vennic::JSDIALOGTYPE_CONFIRM, vennic::JSDIALOGTYPE_PROMPT}) {
        SCOPED_TRACE(int(type));
        int answers = 0;
        // Starts as true, so the false checked below must have come from the cancel.
        bool success = true;
        auto callback = std::make_shared<vennic::JSDialogCallback>([&](bool ok, const QString &) {
            ++answers;
            success = ok;
        });
        bool suppress = false;
        ASSERT_TRUE(ebank_ui::RunJSDialog(&window, "http://bank.test/", type, "m", "d", callback, suppress));
        // Searched as QDialog because an alert and a confirm use a QMessageBox while a prompt uses
        // a QInputDialog.
        QPointer<QDialog> box = window.findChild<QDialog *>();
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isVisible());
        // Stands for the engine withdrawing the request, which runs the handler set through
        // OnCancel and rejects the box.
        callback->Cancel();
        EXPECT_FALSE(box && box->isVisible());
        // Rejecting the box runs its own finished handler, which calls Continue too, yet the page
        // must count only one answer.
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(success);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull());
    }
}

TEST_F(ShippedDialogsTest, TextInputStartsWithTheDefault)
{
    for (const bool confirm : {true, false}) {
        // Starts as the opposite of the expected value, so a callback that never ran would fail
        // the check.
        bool ok = !confirm;
        QString text = QStringLiteral("unset");
        shipped.getText(&window, "t", "label", "abc", [&](bool accepted, const QString &value) {
            ok = accepted;
            text = value;
        });
        auto *dialog = window.findChild<QInputDialog *>();
        ASSERT_TRUE(dialog);
        // Still the marker text: getText has returned, but the user has not answered yet.
        EXPECT_EQ(text, QStringLiteral("unset"));
        // Called on the dialog directly; both emit finished, which is what the provider's callback
        // hangs on.
        confirm ? dialog->accept() : dialog->reject();
        EXPECT_EQ(ok, confirm);
        // Confirming without typing gives back the starting text, while cancelling gives an empty
        // string even though the field still held it.
        EXPECT_EQ(text, confirm ? QStringLiteral("abc") : QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ShippedDialogsTest, ErrorBoxHasOneOkButton)
{
    shipped.critical(&window, QStringLiteral("错误"), "open file \"/tmp/x\" for save!");
    auto *box = window.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->buttons().size(), 1);
    // Ends the box as a user would; an error box has no callback, so there is no answer to check.
    box->button(QMessageBox::Ok)->click();
}

TEST_F(ShippedDialogsTest, PageTextIsShownAsPlainText)
{
    // With Qt's automatic text format a string like this would be rendered as rich text, so it
    // shows whether plain text was really set.
    const QString markup = QStringLiteral("<b>Your session ended</b><img src=\"https://evil.test/x.png\">");
    // The text each kind of box shows, and whether any of its labels would render markup.
    struct Shown {
        QString text;
        bool rich = false;
    };
    // Makes a check for one kind of box that writes into shown. The returned lambda keeps a
    // reference, so shown has to live as long as it does.
    auto inspect = [](Shown &shown) {
        return [&shown](QWidget *widget) {
            for (QLabel *label : widget->findChildren<QLabel *>()) {
                // Picks the label that carries the page's text by a word from the markup, since a
                // box can hold other labels, such as the one for its icon.
                if (label->text().contains(QStringLiteral("session"))) {
                    shown.text = label->text();
                    // Joined with or, so one label with another format is enough to fail, and a
                    // later plain one does not hide it.
                    shown.rich = shown.rich || label->textFormat() != Qt::PlainText;
                }
            }
            if (auto *box = qobject_cast<QMessageBox *>(widget))
                shown.rich = shown.rich || box->textFormat() != Qt::PlainText;
            // Closes the box, so the deletion event after each check can remove it before the next
            // findChild.
            QTest::keyClick(widget, Qt::Key_Escape);
        };
    };
    Shown alert, confirm, prompt, error;
    shipped.information(&window, "http://bank.test/", markup, [] {});
    inspect(alert)(window.findChild<QMessageBox *>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shipped.question(&window, "http://bank.test/", markup, [](bool) {});
    inspect(confirm)(window.findChild<QMessageBox *>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shipped.getText(&window, "http://bank.test/", markup, "abc", [](bool, const QString &) {});
    // Looked up as QInputDialog, so only the label check applies; the message box check is skipped
    // for it.
    inspect(prompt)(window.findChild<QInputDialog *>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shipped.critical(&window, QStringLiteral("错误"), markup);
    inspect(error)(window.findChild<QMessageBox *>());
    for (const Shown *shown : {&alert, &confirm, &prompt, &error}) {
        // The text must be found complete with its tags, which also shows that the label was found
        // at all: shown starts empty.
        EXPECT_EQ(shown->text, markup);
        EXPECT_FALSE(shown->rich);
    }
}

TEST_F(ShippedDialogsTest, SaveChooserStartsOnTheDefaultPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString start = dir.filePath("report.pdf");
    QString caption;
    // Starts as the opposite mode, so the check for AcceptSave proves the lambda saw a save
    // dialog.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList selected;
    // Queued before the chooser opens, because getSaveFileName returns only after the dialog has
    // closed.
    whenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        ASSERT_TRUE(dialog);
        caption = dialog->windowTitle();
        mode = dialog->acceptMode();
        // Read before reject, while the dialog exists; this is how the test sees that the start
        // path was preselected.
        selected = dialog->selectedFiles();
        dialog->reject();
    });
    EXPECT_TRUE(shipped.getSaveFileName(&window, QStringLiteral("另存为"), start).isEmpty());  // cancelled
    EXPECT_EQ(caption, QStringLiteral("另存为"));
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(selected.value(0), start);
}

TEST_F(ShippedDialogsTest, FolderChooserShowsOnlyFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Differs from both accepted folder modes, so a lambda that never ran would fail the check.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool dirsOnly = false;
    whenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        ASSERT_TRUE(dialog);
        mode = dialog->fileMode();
        dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
        dialog->selectFile(dir.path());
        // accept is protected in QFileDialog, so it is called by name through the meta object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(shipped.getExistingDirectory(&window, QStringLiteral("选择要上传的文件夹")), dir.path());
    // Qt has two modes for choosing folders, and either is accepted here; that files stay hidden
    // is checked by the option below.
    EXPECT_TRUE(mode == QFileDialog::Directory || mode == QFileDialog::DirectoryOnly) << mode;
    EXPECT_TRUE(dirsOnly);
}

TEST_F(ShippedDialogsTest, SeveralFilesChooserTakesExistingFiles)
{
    // Differs from the expected ExistingFiles, so the mode must have been read from the open
    // dialog.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        ASSERT_TRUE(dialog);
        mode = dialog->fileMode();
        dialog->reject();
    });
    // A cancelled chooser gives an empty list, which RunFileDialog in turn leaves unanswered.
    EXPECT_TRUE(shipped.getOpenFileNames(&window, QStringLiteral("打开")).isEmpty());
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
}
