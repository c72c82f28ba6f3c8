#include "ProgressStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fm_progress_wait, u"<B>Ожидание...</B>");
QX_PROGRAM_STRING(fm_progress_traffic, u"<P align=\"right\">Израсходовано трафика: <B>0 Kb</B></P>");
QX_PROGRAM_STRING(fm_progress_site, u"Текущий сайт <A href=\"http://%1\">%1</A> <B>%2</B> из <B>%3</B>");
} // namespace qx::str
