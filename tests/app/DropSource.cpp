// A small window that drags the files named on its command line when pressed: the desktop
// try-out drops recordings on the program with it under a virtual display, where no file
// manager runs. Usage: quorvane-drop-source X Y FILE...
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        QStringList names;
        for (const QUrl& url : m_urls)
            names.append(url.fileName());
        setText(QStringLiteral("Drag me: ") + names.join(QStringLiteral(", ")));
        setMargin(12);
        setStyleSheet(QStringLiteral("background: #ffffe0; border: 2px solid #806000;"));
        setWindowTitle(QStringLiteral("Drop source"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        QDrag drag(this);
        drag.setMimeData(data);
        drag.exec(Qt::CopyAction);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4)
        return 1;
    QList<QUrl> urls;
    for (qsizetype i = 3; i < arguments.size(); ++i)
        urls.append(QUrl::fromLocalFile(QFileInfo(arguments[i]).absoluteFilePath()));
    DragSource source(urls);
    source.move(arguments[1].toInt(), arguments[2].toInt());
    source.show();
    return QApplication::exec();
}
