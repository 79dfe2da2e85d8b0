#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/bridge/gmelibraryloader.h"
#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/forms/searchform.h"
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimplprivate.h"
#include "apps/ebank/ebank_ui/mainwindow/openinghomepage.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "apps/ebank/services/pubfunc/tagtimelineinfo.h"
#include "platform/logger/filelogger.h"
#include "vennic/client/browser_host.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The find key: Ctrl+F reaches the window as the key code of F.
constexpr int kFindKeyCode = 70;

}  // namespace

EBankViewImpl::EBankViewImpl(BrowserContext *context, QWidget *parent)
    : QMainWindow(parent), SinglePageWindow(this), d(new EBankViewImplPrivate(this, context))
{
    setWindowTitle(QStringLiteral("Dorvan银行网上银行客户端"));
    setContentsMargins(0, 0, 0, 0);

    Config::GetInstance()->init();
    InitLogFile();
    InitMenuBar();
    LoadCryptoLibrary();
    InitGeometry();
    InitSyncMsg();
    RecordTimeLine();
    InitUI();
    connect(this, &EBankViewImpl::showMaxWindow, this, &EBankViewImpl::changeToMaxWindow);
    InitQuitShortcut();
    InitTrayIcon();
    RunStartupTasks();
}

EBankViewImpl::~EBankViewImpl()
{
    AbandonStartup();
    d->m_page.ReleasePage();
}

void EBankViewImpl::InitLogFile()
{
    const QString path = DataPaths::logFile(QDate::currentDate());
    logger::FileLogger *log = logger::FileLogger::createInstance(QCoreApplication::instance());

    // Bounded as where pages store it: the file may hold any number, from an older version or
    // a hand.
    bool isNumber = false;
    const qlonglong stored = Config::GetInstance()->getItem(QStringLiteral("logsSaveDays")).toLongLong(&isNumber, 10);
    const int keptDays = isNumber && stored > 0 ? int(std::min<qlonglong>(stored, kMaxKeptLogFiles)) : 0;
    qDebug().noquote() << QStringLiteral("保存日志天数：") + QString::number(keptDays);

    log->setLogFile(path, logger::FileLogger::kDefaultRollSize, keptDays);
    log->write(logger::Level::Info, QStringLiteral("MainWindow Show"), "EBankViewImpl", __FILE__, __LINE__);
}

void EBankViewImpl::LoadCryptoLibrary()
{
    // Once per process, before any page can call a crypto command; a failure only leaves
    // those commands answering that the library is not loaded.
    if (GMELibraryLoader::initialize())
        qDebug() << "Success to initialize Qorrin library";
    else
        qDebug() << "Failed to initialize Qorrin library";
}

void EBankViewImpl::InitGeometry()
{
    // The whole desktop, all screens; its origin is not added.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    const int width = desktop.width();
    const int height = desktop.height();
    setGeometry(width / 8, height / 8, 3 * width / 4, 3 * height / 4);
}

void EBankViewImpl::InitSyncMsg()
{
    m_syncMsg.reset(new receivedSyncMsg(this, d->m_context));
    SetCommandDispatcher(m_syncMsg.get());
    connect(m_syncMsg.get(), &receivedSyncMsg::receivedSyncMsgClose, this, &EBankViewImpl::on_closeButton_clicked);
    connect(m_syncMsg.get(), &receivedSyncMsg::installPluginsFinsh, this, &EBankViewImpl::installAllPluginsFinished,
            Qt::UniqueConnection);
    connect(m_syncMsg.get(), &receivedSyncMsg::showOneClickReassemblyWnd, this,
            &EBankViewImpl::showOneClickReassembly);
}

void EBankViewImpl::RecordTimeLine()
{
    pubFunc *pub = pubFunc::GetInstance();
    tagTimeLineInfo info = pub->StartTimeLineRecord("Other", "other utilities");
    info.endTime = pub->GetCurrentTimeString();
    pub->SetTimeLineInfo(info);
}

void EBankViewImpl::InitUI()
{
    // The page host fills the window below its menu bar and the search bar.
    auto *central = new QWidget(this);
    QWidget *host = d->m_page.CreateHost(central);
    host->installEventFilter(this);
    m_openingLabel = ebank_ui::CreateOpeningHomePageLabel(host);

    auto *browserLayout = new QHBoxLayout;
    browserLayout->setObjectName(QStringLiteral("browser_layout"));
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->setSpacing(0);
    browserLayout->addWidget(host);

    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    InitSearchForm(outer);
    outer->addLayout(browserLayout);
    setCentralWidget(central);
    show();
}

void EBankViewImpl::InitSearchForm(QBoxLayout *strips)
{
    // A strip of its own pushes the page down while it shows: it covers neither the menus
    // nor the page.
    m_searchForm = new searchForm;
    m_searchForm->hide();
    strips->addWidget(m_searchForm, 0, Qt::AlignLeft);
    connect(m_searchForm.data(), &searchForm::searchBrowserContent, this, &EBankViewImpl::searchBrowserContent);
    connect(m_searchForm.data(), &searchForm::stopSearching, this, &EBankViewImpl::stopSearching);
}

void EBankViewImpl::RunStartupTasks()
{
    // The page and its renderer are made while the browser configuration downloads; the page
    // is given its first address once the configuration is settled and the other tasks have run.
    d->m_page.CreatePage();
    qDebug().noquote() << QStringLiteral("更新浏览器相关配置文件 start");
    UpdateBrowserConfigFile();
}

void EBankViewImpl::FinishStartupTasks()
{
    // The queries and the report are answered later.
    qDebug().noquote() << QStringLiteral("检查版本的禁用 start");
    queryVersionDisabled();
    qDebug().noquote() << QStringLiteral("启动密码控件进程 start");
    startPasswordPlugin();
    qDebug().noquote() << QStringLiteral("上报设备 start");
    UploadDeviceInfo();

    m_startupDone = true;
    // Without a page no address will come to end the wait's text.
    if (!d->m_page.Page())
        delete m_openingLabel.data();
    if (auto next = std::move(m_afterStartup)) {
        m_afterStartup = nullptr;
        next();
    }
}

void EBankViewImpl::AbandonStartup()
{
    delete m_startupDownload.data();
    m_afterStartup = nullptr;
}

void EBankViewImpl::AfterStartupTasks(std::function<void()> next)
{
    if (m_startupDone)
        next();
    else if (m_startupDownload)
        m_afterStartup = std::move(next);
}

SinglePageHost &EBankViewImpl::pageHost()
{
    return d->m_page;
}

void EBankViewImpl::showHideWindow()
{
    show();
}

void EBankViewImpl::hideWindow()
{
    hide();
}

void EBankViewImpl::OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser)
{
    SinglePageWindow::OnBrowserCreated(browser);
    // The new page's view is placed over the host; the text stays in front of it until the
    // page has something of the bank's to show. Its first page comes from the home archive:
    // the archive relay starts meanwhile, so that page waits for it as little as it can.
    if (m_openingLabel)
        m_openingLabel->raise();
    if (!m_startupDone && browser)
        browser->GetHost()->StartArchiveInterception();
}

void EBankViewImpl::OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    // The first address after the start-up is the home page (or the error page for it): from
    // now on the page shows what it loads.
    if (m_startupDone && m_openingLabel && browser && !url.empty() && url != L"about:blank")
        delete m_openingLabel.data();
}

bool EBankViewImpl::OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                                      const std::string &postBody, const std::string &contentType)
{
    (void)url;
    (void)postBody;
    (void)contentType;
    const QString frontPage = BuildSettings::instance().blockedNavigationPageUrl();
    if (browser && d->m_context && !frontPage.isEmpty())
        d->m_context->LoadURL(browser->GetIdentifier(), frontPage.toStdWString());
    return true;
}

void EBankViewImpl::OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode)
{
    (void)browser;
    if (keyCode != kFindKeyCode || !m_searchForm)
        return;
    m_searchForm->showWindows();
}

void EBankViewImpl::installAllPluginsFinished()
{
    d->m_page.RunScript(QStringLiteral("hvClient.installAllPluginsFinished();"));
}

void EBankViewImpl::on_MaxAndNormal_Changed()
{
    ToggleMaximized(m_isNormal);
}

void EBankViewImpl::searchBrowserContent(QString searchContent)
{
    if (!d->m_page.Page())
        return;
    d->m_page.Page()->GetHost()->Find(0, searchContent, true, true, false);
}

void EBankViewImpl::stopSearching()
{
    if (!d->m_page.Page())
        return;
    d->m_page.Page()->GetHost()->StopFinding(true);
}

void EBankViewImpl::changeToMaxWindow()
{
    if (m_isNormal)
        showMaximized();
}

bool EBankViewImpl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == GetContanierHandle())
        d->m_page.Resized();
    return QMainWindow::eventFilter(watched, event);
}

searchForm *EBankViewImpl::searchBar() const
{
    return m_searchForm.data();
}

int EBankViewImpl::browserId() const
{
    return d->m_page.PageId();
}
