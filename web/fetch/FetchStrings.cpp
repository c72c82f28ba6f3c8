/*
 * Defines the texts a fetch puts into its result's message; each %s is filled by the caller, so a
 * changed text has to keep its placeholders.
 */
#include "FetchStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(fetch_stopped, u"Остановлено");
QX_PROGRAM_STRING(fetch_type_refused, u"Тип ответа %s не принимается");
// Takes a size already worded by one of the next two texts, such as "8 МБ".
QX_PROGRAM_STRING(fetch_too_large, u"Ответ больше %s - это наибольший размер, который здесь принимается");
QX_PROGRAM_STRING(fetch_size_mb, u"%s МБ");
QX_PROGRAM_STRING(fetch_size_bytes, u"%s байт");
QX_PROGRAM_STRING(fetch_transfer_failed, u"Передача не удалась: %s");
QX_PROGRAM_STRING(fetch_transfer_cut, u"Передача закончилась раньше, чем пришёл ответ");
QX_PROGRAM_STRING(fetch_no_answer, u"Ответ не пришёл");
QX_PROGRAM_STRING(fetch_redirect_loop, u"перенаправления по кругу: снова %s");
QX_PROGRAM_STRING(fetch_too_many_redirects, u"больше %s перенаправлений");
QX_PROGRAM_STRING(fetch_http_status, u"Код ответа HTTP %s");

} // namespace qx::str
