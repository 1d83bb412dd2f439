#pragma once
// Read workbooks are freed on a thread of their own. Freeing the cells of a
// large workbook takes about a tenth of its check run, and the last owner of
// a workbook (the run's last step, or the run itself) need not wait for it:
// a run that has written its last line is done. A process that ends while
// workbooks are still being freed leaves them to the system; a process that
// ends after one run may leave every workbook to it.
#include <memory>

namespace tabrix {

struct Workbook;

// Takes `workbook` over for the steps of a run to share; once the last of
// them lets it go, it is freed in the background.
std::shared_ptr<const Workbook> share_workbook(Workbook &&workbook);

// From now on the workbooks let go are kept, not freed, until the process
// ends and the system takes all its memory back at once: for a program that
// ends after one run (the command line), which then spends no processor time
// on freeing cells, on a thread that would take it from the checks. The run
// holds at most what it read, and each workbook is read once. The kept
// workbooks stay reachable, so a leak check does not count them.
void keep_released_workbooks_until_exit();

// Returns once every workbook let go so far has been freed: for a program
// that hands freed memory back to the system after a run, and for tests.
void wait_for_released_workbooks();

} // namespace tabrix
