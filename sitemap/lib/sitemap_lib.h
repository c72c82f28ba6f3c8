#pragma once
// The sitemap's code tables: change frequency (0 not used, 1-7 the protocol's words), priority (0 not
// used, 1-10 for "0.1".."1.0") and an announcement engine's request method. Stateless, any thread.
#include <QString>

QString GetChangeFreqByIndex(int index);  // protocol word, "" outside 1..7
QString GetChangeFreqByIndex2(int index); // display text, "" outside 0..7
int GetIndexChangeFreq(const QString &text); // exact match 1..7; "" -> 0; else 3
QString GetPriorityByIndex(int index);  // "0.1".."1.0", "" outside 1..10
QString GetPriorityByIndex2(int index); // as above, or the "no" text
int GetIndexPriority(const QString &text); // exact match 1..10; "" -> 0; else 5
QString GetMethodByIndex(int index);    // 1 "POST", else "GET"
