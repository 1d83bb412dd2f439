#pragma once
// Read workbooks are freed on a thread of their own. Freeing the cells of a
// large workbook takes about a tenth of its check run, and the last owner of
// a workbook (the run's last step, or the run itself) need not wait for it:
// a run that has written its last line is done. A process that ends while
// workbooks are still being freed leaves them to the system.
#include <memory>

namespace tabrix {

struct Workbook;

// Takes `workbook` over for the steps of a run to share; once the last of
// them lets it go, it is freed in the background.
std::shared_ptr<const Workbook> share_workbook(Workbook &&workbook);

// Returns once every workbook let go so far has been freed: for a program
// that hands freed memory back to the system after a run, and for tests.
void wait_for_released_workbooks();

} // namespace tabrix
