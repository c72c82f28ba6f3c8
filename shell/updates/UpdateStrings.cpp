/*
 * Defines the Russian texts declared in the header, each bound to its name by QX_PROGRAM_STRING.
 * Texts with %s are templates that callers such as the loader fill through qx::Format, so the
 * number and order of the placeholders must stay in step with the arguments passed.
 */
#include "UpdateStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(upd_preparing, u"Подготовка к обновлению программы..");
QX_PROGRAM_STRING(upd_checking, u"Проверка доступности обновлений..");
// Shown as an ordinary status line, not as an error: the run ends clean without starting the
// updater. upd_no_files is used the same way.
QX_PROGRAM_STRING(upd_not_needed, u"Обновления не требуются!");
QX_PROGRAM_STRING(upd_listing, u"Построение списка файлов для загрузки...");
QX_PROGRAM_STRING(upd_no_files, u"Нет файлов для обновления..");
QX_PROGRAM_STRING(upd_no_folder, u"Каталог обновлений не найден! Переустановите программу..");
QX_PROGRAM_STRING(upd_loading_file, u"Загрузка файла : %s");
QX_PROGRAM_STRING(upd_file_loaded, u"Файл [%s] успешно загружен!");
// The name comes first, then the reason in brackets.
QX_PROGRAM_STRING(upd_file_failed, u"Файл %s [%s]");
// Serves both a cancel and a stop that left no other text.
QX_PROGRAM_STRING(upd_stopped, u"Загрузка обновлений остановлена по принуждению!");
QX_PROGRAM_STRING(upd_complete, u"Обновление завершено..");
QX_PROGRAM_STRING(upd_speed, u"Скорость: %s КБ/с");
QX_PROGRAM_STRING(upd_loaded, u"Загружено: %s");
// Filled with the name, the bytes so far and the full size, in that order.
QX_PROGRAM_STRING(upd_current_file, u"%s -  [%s из %s]");
QX_PROGRAM_STRING(upd_no_file, u"нет файла");
QX_PROGRAM_STRING(upd_ask_abort, u"Вы действительно хотите прервать обновление?");
QX_PROGRAM_STRING(upd_unavailable, u"Обновления недоступны: в программе нет ключа проверки обновлений");
QX_PROGRAM_STRING(upd_no_index, u"Список обновлений не получен: %s");
QX_PROGRAM_STRING(upd_no_signature, u"Подпись списка обновлений не получена: %s");
QX_PROGRAM_STRING(upd_bad_signature, u"Подпись списка обновлений неверна: список отклонён");
QX_PROGRAM_STRING(upd_bad_entry, u"Список обновлений отклонён, запись [%s]: %s");
// This phrase and those down to upd_bad_serial start in lower case and have no full stop, so they
// can follow the colon in upd_bad_entry.
QX_PROGRAM_STRING(upd_bad_name, u"недопустимое имя файла");
QX_PROGRAM_STRING(upd_bad_path, u"путь вне каталога данных программы");
QX_PROGRAM_STRING(upd_bad_size, u"недопустимый размер");
QX_PROGRAM_STRING(upd_bad_date, u"нечитаемая дата");
QX_PROGRAM_STRING(upd_bad_sha, u"нет контрольной суммы SHA-256");
QX_PROGRAM_STRING(upd_bad_serial, u"недопустимый номер списка");
QX_PROGRAM_STRING(upd_older_index, u"Список обновлений старее установленного (номер %s, установлен %s): список отклонён");
// Covers a wrong size as well as a wrong SHA-256.
QX_PROGRAM_STRING(upd_not_verified, u"Файл [%s] не прошёл проверку подлинности и удалён");
QX_PROGRAM_STRING(upd_not_saved, u"Файл [%s] не сохранён: %s");
// The closing error of a run; each failed file has had its own status line before it.
QX_PROGRAM_STRING(upd_not_all, u"Не все файлы загружены и проверены: обновление не запущено");
QX_PROGRAM_STRING(upd_updater_failed, u"Программа обновления не запущена: %s");
QX_PROGRAM_STRING(upd_index_not_saved, u"Список загруженных файлов не сохранён: %s");
// These three texts match the recovery results Completed, Undone and Failed; only the last takes a
// reason.
QX_PROGRAM_STRING(upd_cut_completed, u"Установка обновления была прервана. Она завершена: файлы новой версии на месте.");
QX_PROGRAM_STRING(upd_cut_undone, u"Установка обновления была прервана. Она отменена: файлы прежней версии на месте.");
QX_PROGRAM_STRING(upd_cut_failed, u"Установка обновления была прервана, и её не удалось ни завершить, ни отменить: %s");
} // namespace qx::str
