#include "ui/widgets/file_name_keeper.h"

#include "ui/widgets/button_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQmlProperty>
#include <QQuickItem>
#include <QWindow>

namespace {

// Qt Quick's dialog is a popup of the window that the FileDialog shows it in; its name
// field and its properties are reached by their names.
QObject* shownQuickDialog(QObject* dialog)
{
    auto* window = qvariant_cast<QWindow*>(dialog->property("parentWindow"));
    if (!window)
        return nullptr;
    for (QObject* child : window->children()) {
        if (child->inherits("QQuickFileDialogImpl") && child->property("visible").toBool())
            return child;
    }
    return nullptr;
}

}  // namespace

FileNameKeeper::~FileNameKeeper()
{
    detach();
}

void FileNameKeeper::setDialog(QObject* dialog)
{
    if (dialog == m_dialog)
        return;
    detach();
    disconnect(m_visible);
    m_dialog = dialog;
    if (m_dialog)
        m_visible = connect(m_dialog, SIGNAL(visibleChanged()), this, SLOT(dialogShownOrHidden()));
    Q_EMIT dialogChanged();
}

void FileNameKeeper::setFileName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT fileNameChanged();
}

QUrl FileNameKeeper::fileIn(const QUrl& folder, const QString& name)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !folder.isLocalFile())
        return QUrl();
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

void FileNameKeeper::dialogShownOrHidden()
{
    if (m_dialog && m_dialog->property("visible").toBool())
        attach();
    else
        detach();
}

void FileNameKeeper::attach()
{
    detach();
    QObject* impl = shownQuickDialog(m_dialog);
    QObject* field = impl ? impl->findChild<QObject*>(QStringLiteral("fileNameTextField")) : nullptr;
    if (!field)
        return;
    m_impl = impl;
    m_field = field;
    m_connections.push_back(connect(impl, SIGNAL(currentFolderChanged(QUrl)), this, SLOT(folderChanged())));
    m_connections.push_back(connect(impl, SIGNAL(selectedFileChanged(QUrl)), this, SLOT(selectionChanged())));
    m_connections.push_back(connect(field, SIGNAL(textEdited()), this, SLOT(nameEdited())));
    field->installEventFilter(this);
    // The field shows the selected file's name by a binding, which empties it whenever the
    // folder changes; written here, the binding goes and the field keeps what it shows.
    QQmlProperty(field, QStringLiteral("text")).write(m_name);
    apply();
    // Ready to type over the name, its extension kept.
    const qsizetype dot = m_name.lastIndexOf(QLatin1Char('.'));
    QMetaObject::invokeMethod(field, "forceActiveFocus");
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 0), Q_ARG(int, int(dot > 0 ? dot : m_name.size())));
    Q_EMIT activeChanged();
}

void FileNameKeeper::detach()
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_field)
        m_field->removeEventFilter(this);
    const bool was = m_impl != nullptr;
    m_impl = nullptr;
    m_field = nullptr;
    if (was)
        Q_EMIT activeChanged();
}

void FileNameKeeper::apply()
{
    if (!m_impl)
        return;
    m_applying = true;
    m_impl->setProperty("selectedFile", fileIn(m_impl->property("currentFolder").toUrl(), m_name));
    m_applying = false;
}

void FileNameKeeper::folderChanged()
{
    apply();
}

void FileNameKeeper::selectionChanged()
{
    if (m_applying || !m_impl || !m_field)
        return;
    // A file picked in the list gives its name; a folder picked keeps the name, to be saved
    // in that folder once the user opens it.
    const QFileInfo picked(m_impl->property("selectedFile").toUrl().toLocalFile());
    if (!picked.isFile())
        return;
    setFileName(picked.fileName());
    m_field->setProperty("text", m_name);
}

void FileNameKeeper::nameEdited()
{
    if (!m_field)
        return;
    setFileName(m_field->property("text").toString());
    apply();
}

bool FileNameKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (ButtonKeys::isEnter(*key) && !key->isAutoRepeat())
            QMetaObject::invokeMethod(this, &FileNameKeeper::pressSave, Qt::QueuedConnection);
    }
    return false;
}

void FileNameKeeper::pressSave()
{
    if (!m_impl || !m_dialog || !m_impl->property("visible").toBool())
        return;
    // The button box's accept button, by the label the dialog gives it.
    const QString label = m_dialog->property("acceptLabel").toString();
    for (QQuickItem* item : m_impl->findChildren<QQuickItem*>()) {
        if (item->inherits("QQuickAbstractButton") && item->isVisible() && item->property("text").toString() == label) {
            if (item->isEnabled())
                QMetaObject::invokeMethod(item, "clicked");
            return;
        }
    }
}
