/*
 * Holds one process-wide runner: runDialog passes the dialog to it when one is set and calls
 * exec() otherwise, and each ScopedDialogRunner swaps its runner in and puts the previous one
 * back.
 */
#include "dialogrunner.h"

#include <QDialog>

namespace quor {

namespace {
DialogRunner &currentRunner()
{
    static DialogRunner runner;
    return runner;
}
} // namespace

int runDialog(QDialog &dialog)
{
    if (const DialogRunner &runner = currentRunner())
        return runner(dialog);
    return dialog.exec();
}

ScopedDialogRunner::ScopedDialogRunner(DialogRunner runner)
    : m_previous(std::move(currentRunner()))
{
    currentRunner() = std::move(runner);
}

ScopedDialogRunner::~ScopedDialogRunner()
{
    currentRunner() = std::move(m_previous);
}

} // namespace quor
