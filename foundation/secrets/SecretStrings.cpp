/*
 * Defines the Russian texts for the causes SecretBox reports. Values go into the %s places in the
 * order the caller lists them, so a reworded text must keep the order of its places.
 */
#include "SecretStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(secret_key_cannot_open, u"файл ключа %s не открывается: %s");
QX_PROGRAM_STRING(secret_key_cannot_read, u"файл ключа %s не читается: %s");
QX_PROGRAM_STRING(secret_key_damaged, u"файл ключа %s повреждён (%s байт, а в ключе их %s); он оставлен как есть");
// Not a message by itself: it fills the second place of secret_key_damaged when the file is longer
// than a key.
QX_PROGRAM_STRING(secret_key_more_than, u"более %s");
QX_PROGRAM_STRING(secret_key_dangling, u"файл ключа %s - ссылка на отсутствующий файл %s; она оставлена как есть");
QX_PROGRAM_STRING(secret_no_random_key, u"не удалось получить случайный ключ");
QX_PROGRAM_STRING(secret_folder_not_made, u"не удаётся создать папку %s: %s");
QX_PROGRAM_STRING(secret_key_not_made, u"не удаётся создать файл ключа %s: %s");
QX_PROGRAM_STRING(secret_no_key_file, u"нет файла ключа %s");
QX_PROGRAM_STRING(secret_not_enciphered, u"значение не удаётся зашифровать");
QX_PROGRAM_STRING(secret_value_damaged, u"сохранённое значение повреждено");
QX_PROGRAM_STRING(secret_value_other_key, u"сохранённое значение не открывается ключом %s (ключ другого пользователя или "
                                          u"другой установки, либо значение повреждено)");

} // namespace qx::str
