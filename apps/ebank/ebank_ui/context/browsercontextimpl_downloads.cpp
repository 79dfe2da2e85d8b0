// The application context: downloads, the download record and the download pages.
//
// Not built yet: until then a download is not continued (the engine drops it), the record
// stays empty and download pages are not filled.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"

void BrowserContextImpl::OnBeforeDownload(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::DownloadItem>,
                                          const QString &, vennic::RefPtr<vennic::BeforeDownloadCallback>)
{
}

void BrowserContextImpl::OnDownloadUpdated(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::DownloadItem>,
                                           vennic::RefPtr<vennic::DownloadItemCallback>)
{
}

void BrowserContextImplPrivate::syncDownloadInfo(int)
{
}

void BrowserContextImplPrivate::loadDwonloadInfo()
{
}

void BrowserContextImplPrivate::flushDownloadInfo()
{
}
