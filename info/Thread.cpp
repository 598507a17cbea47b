// Base::VThread: the report of a thread function that ended by an exception.
#include "info/Thread.h"

namespace Base {

void ReportThreadException(const CString& threadName, const char* what) {
  CString text;
  if (what) text.Format("%s: exception caught in VThread::Execute: %s\n", threadName.GetString(), what);
  else text.Format("%s: Unknown exception caught in VThread::Execute\n", threadName.GetString());
  OutputDebugStringA(text.GetString());
}

}  // namespace Base
