#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

#include "desktop/app_setup.h"

namespace desktop {

void use_fusion_style() {
    if (QStyleFactory::keys().contains(QStringLiteral("Fusion"), Qt::CaseInsensitive)) {
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
}

void install_qt_translations(const QString& code) {
    static QTranslator* current = nullptr;  // owned by the application object
    if (current != nullptr) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString name = QStringLiteral("qtbase_") + code;
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    for (const auto& folder : folders) {
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
            current = translator;
            return;
        }
    }
    delete translator;
}

void make_plain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
}

}  // namespace desktop
