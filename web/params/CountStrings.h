/*
 * Declares the messages so that XmlApiErrorMessage can return them by error code; each is defined
 * once in the matching source file, and a declaration without its definition there fails at link
 * time as soon as it is used.
 */
#pragma once
// Program-wide strings of the Yandex XML search API's error codes.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString error_xml_respons_yandex_1;
extern TProgramString error_xml_respons_yandex_2;
extern TProgramString error_xml_respons_yandex_18;
extern TProgramString error_xml_respons_yandex_19;
extern TProgramString error_xml_respons_yandex_20;
extern TProgramString error_xml_respons_yandex_31;
extern TProgramString error_xml_respons_yandex_32;
extern TProgramString error_xml_respons_yandex_33;
extern TProgramString error_xml_respons_yandex_34;
extern TProgramString error_xml_respons_yandex_37;
extern TProgramString error_xml_respons_yandex_42;
extern TProgramString error_xml_respons_yandex_43;
extern TProgramString error_xml_respons_yandex_44;
} // namespace qx::str
