#include "testsupport/x11_desktop.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testsupport {
namespace {

// Windows come and go while a test looks at them: a request about one that has just gone
// fails quietly instead of ending the test process.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

}  // namespace

struct X11Desktop::Connection
{
    Display *display = nullptr;
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }

    Atom atom(const char *name) const { return XInternAtom(display, name, False); }

    // Sends the client message type about window, with its first datum, to destination.
    bool sendMessage(Window destination, Window window, const char *type, long datum, long mask) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = datum;
        event.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(display, destination, False, mask, &event);
        XFlush(display);
        return sent;
    }

    // The items of a property of one format (32: windows, cardinals; 8: text).
    QByteArray property(Window window, const char *name, Atom type, int format) const
    {
        Atom actualType = 0;
        int actualFormat = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        QByteArray result;
        if (XGetWindowProperty(display, window, atom(name), 0, 1 << 20, False, type, &actualType, &actualFormat,
                               &items, &after, &data) == Success
            && data && actualFormat == format) {
            // Xlib hands 32-bit items over as longs.
            const int size = format == 32 ? int(sizeof(long)) : format / 8;
            result = QByteArray(reinterpret_cast<const char *>(data), int(items) * size);
        }
        if (data)
            XFree(data);
        return result;
    }

    QList<quint32> windows(Window window, const char *name) const
    {
        const QByteArray data = property(window, name, XA_WINDOW, 32);
        const long *items = reinterpret_cast<const long *>(data.constData());
        QList<quint32> result;
        for (int i = 0; i < data.size() / int(sizeof(long)); ++i)
            result << quint32(items[i]);
        return result;
    }
};

X11Desktop::X11Desktop() = default;

X11Desktop::~X11Desktop()
{
    m_connection.reset();
    for (QProcess *process : {&m_windowManager, &m_server}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool X11Desktop::start()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString windowManager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (server.isEmpty() || windowManager.isEmpty()) {
        m_why = QStringLiteral("Xvfb or openbox is not installed (scripts/install-deps.sh)");
        return false;
    }

    // Xvfb picks a free display itself and writes its number once it accepts connections.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.endsWith('\n') && clock.elapsed() < 20000 && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        m_why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    m_connection = std::make_unique<Connection>();
    XSetErrorHandler(ignoreXErrors);
    m_connection->display = XOpenDisplay(m_display.toLatin1().constData());
    if (!m_connection->display) {
        m_why = QStringLiteral("cannot connect to Xvfb on ") + m_display;
        return false;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start(windowManager, {QStringLiteral("--sm-disable")});
    // The window manager is up once it names its check window on the root window.
    Display *display = m_connection->display;
    clock.restart();
    while (clock.elapsed() < 20000 && m_windowManager.state() != QProcess::NotRunning) {
        if (!m_connection->windows(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK").isEmpty())
            return true;
        QThread::msleep(50);
    }
    m_why = QStringLiteral("openbox did not start on ") + m_display;
    return false;
}

QList<quint32> X11Desktop::stacking() const
{
    if (!m_connection)
        return {};
    return m_connection->windows(DefaultRootWindow(m_connection->display), "_NET_CLIENT_LIST_STACKING");
}

quint32 X11Desktop::activeWindow() const
{
    if (!m_connection)
        return 0;
    const QList<quint32> active = m_connection->windows(DefaultRootWindow(m_connection->display), "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

QList<quint32> X11Desktop::windowsOfProcess(qint64 pid) const
{
    QList<quint32> result;
    for (quint32 window : stacking()) {
        if (processOf(window) == pid)
            result << window;
    }
    return result;
}

qint64 X11Desktop::processOf(quint32 window) const
{
    if (!m_connection)
        return 0;
    const QByteArray data = m_connection->property(window, "_NET_WM_PID", XA_CARDINAL, 32);
    return data.size() >= int(sizeof(long)) ? *reinterpret_cast<const long *>(data.constData()) : 0;
}

QString X11Desktop::title(quint32 window) const
{
    if (!m_connection)
        return {};
    const QByteArray name = m_connection->property(window, "_NET_WM_NAME", m_connection->atom("UTF8_STRING"), 8);
    if (!name.isEmpty())
        return QString::fromUtf8(name);
    return QString::fromLatin1(m_connection->property(window, "WM_NAME", XA_STRING, 8));
}

QRect X11Desktop::geometry(quint32 window) const
{
    if (!m_connection)
        return {};
    Display *display = m_connection->display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

bool X11Desktop::isViewable(quint32 window) const
{
    XWindowAttributes attributes;
    return m_connection && XGetWindowAttributes(m_connection->display, window, &attributes)
           && attributes.map_state == IsViewable;
}

quint32 X11Desktop::viewableWindow(qint64 pid, const QString &title) const
{
    quint32 found = 0;
    for (quint32 window : windowsOfProcess(pid)) {
        if (this->title(window) == title && isViewable(window))
            found = window;
    }
    return found;
}

QImage X11Desktop::grab(quint32 window) const
{
    if (!m_connection)
        return {};
    Display *display = m_connection->display;
    const Window root = DefaultRootWindow(display);
    const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    QRect area = window ? geometry(window) : screen;
    // Only what lies on the screen can be read back.
    const QRect visible = area.intersected(screen);
    if (visible.isEmpty())
        return {};
    XImage *image = XGetImage(display, root, visible.x(), visible.y(), unsigned(visible.width()),
                              unsigned(visible.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(visible.size(), QImage::Format_RGB32);
    const bool plainLayout = image->bits_per_pixel == 32 && image->red_mask == 0xff0000
                             && image->green_mask == 0xff00 && image->blue_mask == 0xff
                             && image->byte_order == LSBFirst;
    for (int y = 0; y < visible.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (plainLayout) {
            const auto *source = reinterpret_cast<const quint32 *>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < visible.width(); ++x)
                line[x] = 0xff000000u | source[x];
            continue;
        }
        for (int x = 0; x < visible.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const auto channel = [pixel](unsigned long mask) {
                int shift = 0;
                while (mask && !(mask & 1)) {
                    mask >>= 1;
                    ++shift;
                }
                return mask ? int(((pixel >> shift) & mask) * 255 / mask) : 0;
            };
            line[x] = qRgb(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
        }
    }
    XDestroyImage(image);
    return result;
}

void X11Desktop::keepScreen(const char *name) const
{
    const QByteArray folder = qgetenv("HALVOR_TEST_SCREENSHOTS");
    if (!folder.isEmpty())
        grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

bool X11Desktop::pressKey(quint32 window, const QString &keyName) const
{
    // The keyboard types into the window that has the focus: only that one can be typed into.
    if (!m_connection || activeWindow() != window)
        return false;
    Display *display = m_connection->display;
    // "Control_L+q": held down in order, let go in reverse.
    QList<KeyCode> codes;
    for (const QString &part : keyName.split(QLatin1Char('+'))) {
        const KeySym symbol = XStringToKeysym(part.toLatin1().constData());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (!code)
            return false;
        codes << code;
    }
    bool sent = true;
    for (KeyCode code : codes)
        sent = XTestFakeKeyEvent(display, code, True, CurrentTime) && sent;
    for (auto code = codes.crbegin(); code != codes.crend(); ++code)
        sent = XTestFakeKeyEvent(display, *code, False, CurrentTime) && sent;
    XFlush(display);
    return sent;
}

bool X11Desktop::click(quint32 window, const QPoint &pos) const
{
    if (!m_connection)
        return false;
    Display *display = m_connection->display;
    const QRect area = geometry(window);
    if (area.isEmpty())
        return false;
    const QPoint at = area.topLeft() + pos;
    const bool sent = XTestFakeMotionEvent(display, DefaultScreen(display), at.x(), at.y(), CurrentTime)
                      && XTestFakeButtonEvent(display, Button1, True, CurrentTime)
                      && XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
    return sent;
}

bool X11Desktop::activate(quint32 window) const
{
    // From a pager (source 2): the window manager does as asked.
    return m_connection && m_connection->sendMessage(DefaultRootWindow(m_connection->display), window,
                                                     "_NET_ACTIVE_WINDOW", 2,
                                                     SubstructureRedirectMask | SubstructureNotifyMask);
}

bool X11Desktop::askToClose(quint32 window) const
{
    return m_connection && m_connection->sendMessage(window, window, "WM_PROTOCOLS",
                                                     long(m_connection->atom("WM_DELETE_WINDOW")), NoEventMask);
}

}  // namespace testsupport
