#include "CaptchaStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(_captcha_caption_id, u"Каптча");
QX_PROGRAM_STRING(_captcha_error_text_yandex,
                  u"Подтверждение <B>Вы робот?</B> может возникнуть в случае, если вы выполняете слишком частые "
                  u"запросы к поисковику. <BR><BR><font color=\"#FF0000\"><b>Вы неверно указали код!</b></FONT>");
QX_PROGRAM_STRING(_captcha_notice_text,
                  u"Подтверждение <B>Вы робот?</B> может возникнуть в случае, если вы выполняете слишком частые "
                  u"запросы к поисковику. Используйте большее количество <B>рабочих</B> прокси серверов, чтобы не "
                  u"возникало таких ситуаций!");
QX_PROGRAM_STRING(_global_errors_1, u"Ошибка обработки каптчи [%s]");
QX_PROGRAM_STRING(_global_errors_2, u"Ошибка распознавания параметров каптчи [%s]");
QX_PROGRAM_STRING(_global_errors_3, u"Ошибка при загрузке изображения каптчи [%s]");
} // namespace qx::str
