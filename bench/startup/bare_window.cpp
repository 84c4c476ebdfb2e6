// The reference for the add-in's start-up: a bare Qt Widgets program that shows one window. With
// PELLORIN_STARTUP_MARKER naming a file it appends "shown <ns>" (the monotonic clock) when its window
// is first drawn, as the add-in does for its main window. It stays until closed or ended, as the
// add-in does, so that a start timed by its marker and one timed by its mapping are the same start.
#include <QApplication>
#include <QFile>
#include <QWindow>
#include <QWidget>
#include <ctime>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString path) : path_(std::move(path)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        if (event->type() == QEvent::Paint && widget && widget->window()->windowHandle() &&
            widget->window()->windowHandle()->isExposed() && !done_ && !path_.isEmpty()) {
            done_ = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            QFile file(path_);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write("shown " + QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n');
        }
        return false;
    }

private:
    QString path_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    FirstPaint firstPaint(qEnvironmentVariable("PELLORIN_STARTUP_MARKER"));
    QApplication app(argc, argv);
    app.installEventFilter(&firstPaint);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
