/*
 * Defines the program's shared user-visible texts and the functions that fill them in for failed
 * saves, sizes, file set recovery, shortened lists and whole-number fields. The values are matched
 * to %s and %d by position, so a reworded text has to keep its placeholders in the same order and
 * of the same kind. The functions return or hand back finished text and leave showing it to their
 * callers.
 */
#include "CommonStrings.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/FileSetPlacement.h"
#include "foundation/helpers/TextFormats.h"


namespace qx::str {

QX_PROGRAM_STRING(excecstopedbyuseract, u"Выполнение прервано по принуждению..");
QX_PROGRAM_STRING(dowaitingfor, u"Ожидание...");
QX_PROGRAM_STRING(stopedlinkrtextmessage, u"Остановка..");
QX_PROGRAM_STRING(traffstattextaction, u"Учтено трафика: <B>%s</B>");
QX_PROGRAM_STRING(dorestartapp, u"Перезапустите программу для применения языка!");
QX_PROGRAM_STRING(eys_string, u"Да");
QX_PROGRAM_STRING(sectisexistsnowetp, u"Секция [%s] уже существует! Выберите другое название..");
QX_PROGRAM_STRING(eymptylistforupdateur,
                  u"Список сайтов или список параметров сайта равен 0! Нет данных для анализа..");
QX_PROGRAM_STRING(analiztextdatas, u"Анализ: [%s]");
QX_PROGRAM_STRING(get_to_url_data, u"Обращение к URL %s");
QX_PROGRAM_STRING(file_is_exists_rewrite, u"Файл %s существует! Файл будет перезаписан. Продолжить?");
QX_PROGRAM_STRING(elem_is_set_in_list_data, u"Элемент уже находится в списке");
// The path comes first and the reason second, as FileNotSavedText passes them.
QX_PROGRAM_STRING(file_not_saved, u"Файл %s не сохранён: %s");
QX_PROGRAM_STRING(error_box_title, u"Ошибка");
QX_PROGRAM_STRING(quit_not_saved, u"При выходе не удалось сохранить:");
QX_PROGRAM_STRING(open_file_dialog_title, u"Открыть файл");
QX_PROGRAM_STRING(save_as_dialog_title, u"Сохранить как");
QX_PROGRAM_STRING(save_to_file_dialog_title, u"Сохранить в файл");
// Qt's file dialog syntax: ";;" separates the filters and the parentheses hold the patterns, so
// both must survive a rewording.
QX_PROGRAM_STRING(text_files_filter, u"Текстовые файлы (*.txt);;Все файлы (*)");
QX_PROGRAM_STRING(any_files_filter, u"Все файлы (*)");
QX_PROGRAM_STRING(time_unit_sec, u"сек");
QX_PROGRAM_STRING(time_unit_min, u"Мин");
QX_PROGRAM_STRING(time_unit_hour, u"Час");
QX_PROGRAM_STRING(size_unit_byte, u"байт");
QX_PROGRAM_STRING(size_unit_kb, u"КБ");
QX_PROGRAM_STRING(size_unit_mb, u"МБ");
QX_PROGRAM_STRING(size_unit_gb, u"ГБ");
QX_PROGRAM_STRING(cannot_open_address, u"Не удалось открыть адрес %s: в системе не настроена программа для веб-страниц.");
QX_PROGRAM_STRING(cannot_open_file, u"Не удалось открыть %s: в системе нет программы для файлов этого типа.");
QX_PROGRAM_STRING(open_file_not_found, u"Файл или папка не найдены: %s");
QX_PROGRAM_STRING(no_address_set, u"Адрес этой страницы не задан.");
QX_PROGRAM_STRING(list_lines_empty, u"Список пуст: добавлять нечего.\r\nВпишите по одной записи на строку, например:\r\n%s");
QX_PROGRAM_STRING(list_lines_none_fit, u"Ничего не добавлено: ни одна строка списка не подходит.\r\n"
                                       u"Пишите по одной записи на строку, например:\r\n%s\r\n\r\nНе подходят:\r\n%s");
QX_PROGRAM_STRING(list_lines_left_out, u"Эти строки не подходят и не будут добавлены:\r\n%s\r\n\r\nДобавить остальные (%d)?");
// NameSome adds this as the last item of a shortened list.
QX_PROGRAM_STRING(list_lines_more, u"... и ещё %d");
QX_PROGRAM_STRING(column_data_missing, u"Не удалось получить данные столбца.");
QX_PROGRAM_STRING(column_data_empty, u"В этом параметре нет данных.");
QX_PROGRAM_STRING(stored_secret_unreadable,
                  u"Сохранённое значение не удаётся прочитать: %s. Пока поле пусто, оно хранится как было; "
                  u"введите новое, чтобы заменить его.");
QX_PROGRAM_STRING(stored_secret_placeholder, u"сохранённое значение не удаётся прочитать");
// The only value is the journal's path. The user is told to restore files by hand from the
// ".ИМЯ.kept" copies, so a change in how the copies are named has to be carried over to this text.
QX_PROGRAM_STRING(set_journal_damaged,
                  u"журнал размещения %s повреждён, и файлы его набора могут быть из двух разных запусков: все файлы "
                  u"и их сохранённые копии оставлены как есть. Сохранённые копии (файлы \".ИМЯ.kept\" рядом с журналом) "
                  u"хранят прежний набор: чтобы вернуть его, переименуйте каждую копию в её ИМЯ поверх файла с этим "
                  u"именем и удалите журнал; или удалите журнал и создайте набор заново");
QX_PROGRAM_STRING(set_being_placed, u"файлы в %s сейчас размещает другой запуск");
QX_PROGRAM_STRING(whole_value_missing, u"Поле \"%s\" не заполнено: нужно целое число от %d до %d.");
// Unlike the text above, this one takes the entered value before the field's name;
// WholeFieldMessage passes a different argument list for each.
QX_PROGRAM_STRING(whole_value_outside,
                  u"Значение \"%s\" поля \"%s\" не подходит: нужно целое число от %d до %d.");

// Entries are told apart only by their place: counted from 0, "По скрипту" is 1 and "Яндекс" is 2,
// and an entry put between them would shift all that follow.
QX_PROGRAM_STRING_TABLE(sColumnEnginesAction, u"Нет операции", u"По скрипту", u"Яндекс", u"Google",
                        u"Rambler", u"Yahoo", u"Bing", u"Mail", u"Aport");
QX_PROGRAM_STRING_TABLE(threads_piority_str, u"Спящий", u"Низкий", u"Пониженный", u"Нормальный",
                        u"Повышенный", u"Высокий", u"Приоритетный");

} // namespace qx::str

namespace qx {

QString FileNotSavedText(const QString &path, const QString &why)
{
    return ProgramText(str::file_not_saved, {path, why});
}

// Gives one finished text per note, in the order of the notes, and an empty list when there are
// none.
QStringList TakeFailedSaves()
{
    QStringList texts;
    for (const FailedSave &noted : TakeFailedSaveNotes())
        texts << FileNotSavedText(noted.path, noted.why);
    return texts;
}

QString BytesToText(int64_t size)
{
    // The units go from smallest to largest; swapping two of them would label sizes wrongly.
    return BytesToStr(size, str::size_unit_byte.Text(), str::size_unit_kb.Text(), str::size_unit_mb.Text(),
                      str::size_unit_gb.Text());
}

// Writes to `why` only when it returns false, and `why` may be null. On success the caller's
// string keeps what it held before.
bool RecoverFileSet(const QString &folder, const QString &name, QString *why)
{
    QString cause;
    const FileSetPlacement::Recovery r = FileSetPlacement::Recover(folder, name, &cause);
    if (FileSetPlacement::IsWhole(r))
        return true;
    if (why) {
        // A damaged journal and a run still in progress get texts of their own that tell the user
        // what is going on; for other outcomes the cause reported by Recover is passed on as it
        // is.
        if (r == FileSetPlacement::Recovery::Damaged)
            *why = ProgramText(str::set_journal_damaged, {FileSetPlacement::JournalPath(folder, name)});
        else if (r == FileSetPlacement::Recovery::Busy)
            *why = ProgramText(str::set_being_placed, {folder});
        else
            *why = cause;
    }
    return false;
}

// Joins at most `shown` names and counts the rest: five names with `shown` 3 give three names and
// "... и ещё 2". The count is joined with the same separator as the names. An empty list gives an
// empty string.
QString NameSome(const QStringList &names, qsizetype shown, const QString &separator, qsizetype room)
{
    QStringList named;
    for (qsizetype i = 0; i < names.size() && i < shown; ++i) {
        const QString &name = names.at(i);
        // `room` does not include the dots: with a room of 4, "abcdef" becomes "abcd...", while
        // "abcd" stays whole.
        named << (name.size() > room ? name.left(room) + QStringLiteral("...") : name);
    }
    if (names.size() > shown)
        named << Format(str::list_lines_more, {FormatArg::fromInt(names.size() - shown)});
    return named.join(separator);
}

// An empty result means the text fits the range, so callers can use it as the test as well as the
// message.
QString WholeFieldMessage(const QString &caption, const QString &text, WholeRange range)
{
    const WholeFit fit = FitWhole(text, range);
    if (fit == WholeFit::Fits)
        return {};
    // "&Потоков:" reads "Потоков" in the message ("&&" is a shown "&").
    QString name = caption;
    // The doubled "&&" is parked as character 1 while the single marks are removed, then put back
    // as one "&"; removing first would lose it. "R&&D &Потоков:" becomes "R&D Потоков:" here, and
    // the colon goes below.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    // Trimmed before the colon test, since a trailing space would hide the colon.
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    const FormatArg low = FormatArg::fromInt(range.min), high = FormatArg::fromInt(range.max);
    // Format throws when a text's placeholders do not match the values. The message then falls
    // back to the bare name and value, such as "Потоков: 99", so the user still learns which field
    // is meant.
    try {
        return fit == WholeFit::Missing
                   ? Format(str::whole_value_missing, {FormatArg::fromStr(name), low, high})
                   : Format(str::whole_value_outside, {FormatArg::fromStr(text), FormatArg::fromStr(name), low, high});
    } catch (const FormatError &) {
        return name + QStringLiteral(": ") + text; // a language file's text that does not fit
    }
}

} // namespace qx
