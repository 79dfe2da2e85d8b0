// The main window answers client certificates, script dialogs and file choosers through the
// shared page dialogs, as its own modal boxes.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/idlecontext_test.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {


// Answers without a user and records each dialog's parent.
class ScriptedDialogs : public ebank_ui::PageDialogProvider
{
public:
    std::vector<QWidget *> parents;
    int chooserCalls = 0;
    QDialog *question(QWidget *parent, const QString &, const QString &, std::function<void(bool)> answered) override
    {
        parents.push_back(parent);
        answered(true);
        return nullptr;
    }
    QString getExistingDirectory(QWidget *parent, const QString &) override
    {
        parents.push_back(parent);
        return QStringLiteral("/tmp/upload");
    }
    int chooseCertificate(const vennic::X509CertificateList &) override
    {
        ++chooserCalls;
        return -1;
    }
};

}  // namespace

TEST(EBankViewImplPageDialogsTest, AnsweredThroughTheSharedDialogs)
{
    IdleContext context;
    EBankViewImpl view(&context);
    ScriptedDialogs dialogs;
    ebank_ui::PageDialogProvider *previous = ebank_ui::SetPageDialogProvider(&dialogs);

    bool confirmed = false;
    bool suppress = true;
    auto confirm = std::make_shared<vennic::JSDialogCallback>([&](bool ok, const QString &) { confirmed = ok; });
    EXPECT_TRUE(view.OnJSDialog(nullptr, "http://bank.test/", vennic::JSDIALOGTYPE_CONFIRM, "sure?", QString(),
                                confirm, suppress));
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(suppress);

    std::vector<QString> chosen;
    auto files = std::make_shared<vennic::FileDialogCallback>(
        [&](bool accepted, int, const std::vector<QString> &paths) {
            if (accepted)
                chosen = paths;
        });
    EXPECT_TRUE(view.OnFileDialog(nullptr, vennic::FILE_DIALOG_OPEN_FOLDER, QString(), QString(), {}, 0, files));
    EXPECT_EQ(chosen, std::vector<QString>{"/tmp/upload"});

    EXPECT_EQ(view.OnSelectClientCertificate(nullptr, false, "shop.example.test", 443, {}), -1);
    EXPECT_EQ(dialogs.chooserCalls, 1);

    ebank_ui::SetPageDialogProvider(previous);
    ASSERT_EQ(dialogs.parents.size(), 2u);
    EXPECT_EQ(dialogs.parents[0], &view);
    EXPECT_EQ(dialogs.parents[1], &view);
}
