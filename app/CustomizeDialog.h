// "Customize": which commands the Standard toolbar shows. The toolbar and its dock position
// are otherwise arranged by dragging, as Qt's toolbars allow.
#pragma once

#include <QDialog>
#include <QSet>

class FrameActions;
class QListWidget;

class CustomizeDialog : public QDialog {
    Q_OBJECT
public:
    CustomizeDialog(FrameActions& actions, QWidget* parent);

    QListWidget& List() const { return *m_list; }
    // The commands left unticked.
    QSet<int> Hidden() const;
    void accept() override;

private:
    void Fill(const QSet<int>& hidden);

    FrameActions& m_actions;
    QListWidget* m_list;
};
