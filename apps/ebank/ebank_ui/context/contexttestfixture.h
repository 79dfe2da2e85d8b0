/*
 * Lets a test drive a real BrowserContextImpl and read back what it did to its windows.
 * ContextTest swaps the three view factories for its own build method, which returns FakeView
 * objects; these write their calls into the shared Journal as text lines. Tests find a fake by
 * name through the journal's maps, which hold living fakes only, while the lines stay after a
 * window is gone. The journal therefore has to outlive the context and its windows.
 */
#pragma once
// What the tests of the application context share: fake windows that write down what they
// are told, and a fixture that builds them through the window factory.

#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"
#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/views/createview.h"
#include "testsupport/test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace contexttest {

class FakeView;

inline std::string narrow(const std::wstring &text)
{
    return QString::fromStdWString(text).toStdString();
}

// One line per call a window received: "<window> <operation>[ <detail>]".
class Journal
{
public:
    void add(const std::string &line) { lines.push_back(line); }
    // Matches whole lines, so "main closed 1" does not count "main closed 12".
    int count(const std::string &line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    bool has(const std::string &line) const { return count(line) > 0; }
    // The name of the live fake window of handle; "?" for none.
    std::string nameOf(vennic::WindowHandle handle) const
    {
        auto it = names.find(handle);
        return it == names.end() ? "?" : it->second;
    }

    // Kept in call order and never cleared here, so a test can also compare the positions of two
    // lines.
    std::vector<std::string> lines;
    std::map<vennic::WindowHandle, std::string> names;
    std::map<std::string, FakeView *> live;  // the fake windows not yet destroyed, by name
};

class FakeView : public BrowserView
{
public:
    // Inside the body the plain name is the parameter, already moved from, so the member has to be
    // reached through this->.
    FakeView(std::string name, Journal &journal, BrowserContext *context, const PopupViewInfo &info)
        : name(std::move(name)), info(info), m_journal(journal), m_context(context), m_container(new QWidget)
    {
        m_container->resize(400, 300);
        m_journal.names[m_container.get()] = this->name;
        m_journal.live[this->name] = this;
    }
    ~FakeView() override
    {
        // The container is still alive here, because members are destroyed after the destructor's
        // body; its address is thus still the key under which the constructor entered it.
        m_journal.names.erase(m_container.get());
        m_journal.live.erase(name);
        m_journal.add(name + " destroyed");
    }

    vennic::WindowHandle GetContanierHandle() override { return m_container.get(); }
    // Like the real windows: loads into the window's page when it has one.
    void LoadUrl(std::wstring url) override
    {
        m_journal.add(name + " LoadUrl " + narrow(url));
        // Before OnBrowserCreated has supplied an id, pageId is -1 and the call is only logged.
        if (pageId >= 0)
            m_context->LoadURL(pageId, url);
    }
    void showHideWindow() override { m_journal.add(name + " showHideWindow"); }
    void hideWindow() override { m_journal.add(name + " hideWindow"); }
    void connectEbankWithBrowser(vennic::WindowHandle handle) override
    {
        m_journal.add(name + " link " + m_journal.nameOf(handle));
    }
    void GetUrlFromConfig(std::wstring &url) override
    {
        // An empty setting leaves the caller's address as it was.
        if (!configuredUrl.empty())
            url = configuredUrl;
    }
    void GetHomeZipInfoConfig(std::wstring &host, std::wstring &archivePath, std::wstring &password) override
    {
        // Unlike the address above, all three are assigned even when empty.
        host = homeHost;
        archivePath = homeArchive;
        password = homePassword;
    }
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override
    {
        // The latest created page wins, so LoadUrl goes to that one. Popups are logged without
        // changing the id.
        pageId = browser->GetIdentifier();
        m_journal.add(name + " created " + std::to_string(pageId));
    }
    void OnPopupCreated(vennic::RefPtr<vennic::Browser> browser) override
    {
        m_journal.add(name + " popup " + std::to_string(browser->GetIdentifier()));
    }
    void OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser) override
    {
        m_journal.add(name + " closing " + std::to_string(browser->GetIdentifier()));
    }
    void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) override
    {
        m_journal.add(name + " closed " + std::to_string(browser->GetIdentifier()));
    }
    void OnSetTitle(vennic::RefPtr<vennic::Browser>, const std::wstring &title) override
    {
        m_journal.add(name + " title " + narrow(title));
    }
    void OnSetAddress(vennic::RefPtr<vennic::Browser>, const std::wstring &url) override
    {
        m_journal.add(name + " address " + narrow(url));
    }
    void OnNewPage(vennic::RefPtr<vennic::Browser>, const std::wstring &url) override
    {
        m_journal.add(name + " newPage " + narrow(url));
    }
    void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser>, int keyCode) override
    {
        m_journal.add(name + " key " + std::to_string(keyCode));
    }
    bool OnNavigateBlocked(vennic::RefPtr<vennic::Browser>, const std::wstring &url, const std::string &,
                           const std::string &) override
    {
        m_journal.add(name + " navigateBlocked " + narrow(url));
        // The same answer as the base class gives; the journal line is what shows that the window
        // was asked.
        return false;
    }
    int OnSelectClientCertificate(vennic::RefPtr<vennic::Browser>, bool, const QString &, int,
                                  const vennic::X509CertificateList &) override
    {
        // Differs from the base class's -1, so a test can tell that the answer came from this
        // window.
        return 2;
    }
    bool OnJSDialog(vennic::RefPtr<vennic::Browser>, const QString &, vennic::JSDialogType, const QString &,
                    const QString &, vennic::RefPtr<vennic::JSDialogCallback>, bool &) override
    {
        // The base class answers false, so true shows that the request reached the fake. The
        // callback is not run.
        return true;
    }
    bool OnFileDialog(vennic::RefPtr<vennic::Browser>, vennic::FileDialogMode, const QString &, const QString &,
                      const std::vector<QString> &, int, vennic::RefPtr<vennic::FileDialogCallback>) override
    {
        return true;
    }

    const std::string name;
    const PopupViewInfo info;
    std::wstring configuredUrl;
    std::wstring homeHost, homeArchive, homePassword;
    int pageId = -1;

private:
    Journal &m_journal;
    BrowserContext *m_context;
    // Has no parent widget, so this pointer alone decides its lifetime.
    std::unique_ptr<QWidget> m_container;
};

// The context reads its content host and archive password from the shipped settings file
// (its addresses on loopback).
class ShippedSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The variable is set for the whole process and is not restored afterwards.
        qputenv("HALVOR_SETTINGS", QFile::encodeName(testsupport::loopbackSettingsFile()));
    }
};

// Builds a context whose windows are fakes: "main", then "browser1", "browser2", ...
// and "dialog1", "dialog2", ... in the order they are built.
class ContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (ViewType type : {ViewType::Main, ViewType::Browser, ViewType::Dialog}) {
            // The previous factory is kept under the type's numeric value, which TearDown uses as
            // index to put it back.
            m_saved[int(type)] = ebank_ui::SetViewFactory(type, [this, type](const PopupViewInfo &info,
                                                                             BrowserContext *context) {
                return build(type, info, context);
            });
        }
        // Created only after the factories are replaced, so no window it builds can come from the
        // real ones.
        context.reset(new BrowserContextImpl);
    }
    void TearDown() override
    {
        // The context goes first, while the journal and the fake factories are still in place,
        // since its windows log their destruction.
        context.reset();
        for (int i = 0; i < 3; ++i)
            ebank_ui::SetViewFactory(static_cast<ViewType>(i), m_saved[i]);
    }

    // The live fake window of that name; null when there is none.
    FakeView *view(const std::string &name) const
    {
        // A destroyed fake has left the map, so a test gets null and not a dangling pointer. Look
        // the window up again after any step that may close it.
        auto it = journal.live.find(name);
        return it == journal.live.end() ? nullptr : it->second;
    }
    vennic::WindowHandle handle(const std::string &name) const
    {
        FakeView *fake = view(name);
        return fake ? fake->GetContanierHandle() : nullptr;
    }
    // Gives "?" when the current handle belongs to no living fake.
    std::string current() const { return journal.nameOf(context->GetBrowserViewHandle()); }

    // Whether the context asked the event loop to quit: a queued quit ends the loop at
    // once, otherwise the guard ends it with 42.
    static bool loopQuits()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(42); });
        guard.start(300);
        // A plain quit makes exec return 0, while the guard's 42 makes the result false after
        // about 300 ms. The guard is local, so it cannot end a later loop.
        return QCoreApplication::exec() == 0;
    }
    // Runs deferred work (the destruction of closed windows).
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, 0);
        // The second pass picks up work that was queued while the earlier events were handled.
        QCoreApplication::processEvents();
    }

    // Declared before context and so destroyed after it, which matters because fakes write here
    // from their destructors.
    Journal journal;
    // This and the home settings are copied into the main fake when it is built; changing them
    // later does not affect that window.
    std::wstring mainUrl = L"http://ebank.example.test/start";
    std::wstring homeHost, homeArchive, homePassword;
    // When false, the factory answers null for the main window, which lets a test cover a start
    // without one.
    bool buildMain = true;
    std::unique_ptr<BrowserContextImpl> context;

private:
    BrowserView *build(ViewType type, const PopupViewInfo &info, BrowserContext *context)
    {
        std::string name;
        if (type == ViewType::Main) {
            if (!buildMain)
                return nullptr;
            name = "main";
        } else if (type == ViewType::Browser) {
            // Numbers are not reused within a test: after "browser1" is destroyed, the next one is
            // still "browser2".
            name = "browser" + std::to_string(++m_browsers);
        } else {
            name = "dialog" + std::to_string(++m_dialogs);
        }
        // Returned as a raw pointer; the fixture keeps no ownership and reaches the fake only
        // through the journal.
        auto *fake = new FakeView(name, journal, context, info);
        if (type == ViewType::Main) {
            fake->configuredUrl = mainUrl;
            fake->homeHost = homeHost;
            fake->homeArchive = homeArchive;
            fake->homePassword = homePassword;
        }
        // Logged after the constructor has entered the fake in the journal's maps, so the name can
        // already be looked up.
        journal.add(name + " built");
        return fake;
    }

    // One slot per view type, indexed 0 to 2; a further type would need a larger array and a
    // longer loop in TearDown.
    ebank_ui::ViewFactory m_saved[3];
    int m_browsers = 0;
    int m_dialogs = 0;
};

}  // namespace contexttest
