#include "framework/window/qt/icons.h"

#include <QDir>
#include <QHash>

#include "framework/window/model/window_definition.h"

// The images are compiled into the library's own archive; naming their start-up function keeps
// the linker from leaving them out.
static void LoadWindowImages() {
    Q_INIT_RESOURCE(window_images);
}

namespace window {

namespace {

// Resource paths by upper-case file name.
QString FindImage(const char* name) {
    static const QHash<QString, QString> images = [] {
        LoadWindowImages();
        QHash<QString, QString> map;
        const QDir dir(QStringLiteral(":/window/images"));
        for (const QString& file : dir.entryList(QDir::Files))
            map.insert(file.toUpper(), dir.filePath(file));
        return map;
    }();
    if (name == nullptr || *name == '\0') return {};
    return images.value(QString::fromLatin1(name).toUpper());
}

}  // namespace

QIcon IconByName(const char* name) {
    const QString path = FindImage(name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QIcon StandardIcon(int32_t number) {
    switch (number) {
    case ICON_SAVE:
        return IconByName("STANDARD-SAVE.ICO");
    case ICON_CANCEL:
        return IconByName("STANDARD-CANCEL.ICO");
    default:
        return {};
    }
}

QPixmap WallpaperByName(const char* name) {
    const QString path = FindImage(name);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

}  // namespace window
