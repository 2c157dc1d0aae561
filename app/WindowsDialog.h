// "Windows": the list of document windows, to bring one to the front or close several at
// once (the window-list dialog of the Window menu's "&Windows...").
#pragma once

#include <QDialog>

class QListWidget;
class QMdiArea;

class WindowsDialog : public QDialog {
    Q_OBJECT
public:
    WindowsDialog(QMdiArea& area, QWidget* parent);

    QListWidget& List() const { return *m_list; }
    void ActivateSelected();
    void CloseSelected();

private:
    void Fill();

    QMdiArea& m_area;
    QListWidget* m_list;
};
