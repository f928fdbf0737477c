/*
 * Sets the application-wide style and the translations of Qt's own texts, and supplies the program
 * icon, the settings folder and plain-text labels. The functions don't depend on each other; only
 * install_qt_translations keeps state, the translator now in use, and it needs the application
 * object to exist.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTranslator>

#include "desktop/app_setup.h"
#include "desktop/window_kit.h"

namespace desktop {

void use_fusion_style() {
    if (QStyleFactory::keys().contains(QStringLiteral("Fusion"), Qt::CaseInsensitive)) {
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
}

void install_qt_translations(const QString& code) {
    static QTranslator* current = nullptr;  // owned by the application object
    // The old translator goes before the new one is looked for, so if no file loads, Qt's built-in
    // texts are back.
    if (current != nullptr) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qtbase_<code> as Qt installs it; qt_<code> as windeployqt merges the modules' files.
    const QStringList names = {QStringLiteral("qtbase_") + code, QStringLiteral("qt_") + code};
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    // For "de" this tries qtbase_de and qt_de beside the program, then both in Qt's own folder;
    // the first that loads wins.
    for (const auto& folder : folders) {
        for (const auto& name : names) {
            if (translator->load(name, folder)) {
                QCoreApplication::installTranslator(translator);
                current = translator;
                return;
            }
        }
    }
    delete translator;
}

QIcon program_icon(const QString& name) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Passing both values to one arg call fills the markers in a single pass, so a "%1" inside
        // name stays as it is.
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(QString::number(size), name),
                     QSize(size, size));
    }
    return icon;
}

std::filesystem::path user_config_dir() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return path_of(folder);
}

void make_plain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
}

}  // namespace desktop
