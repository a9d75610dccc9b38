/*
 * Reads worksheets as clerks type them. It brings captions to one spelling so that blanks,
 * full-width forms, trailing colons and letter case do not matter, and matches those captions to
 * the import targets. It also locates the caption row, including the two-row grouped layout, and
 * reads numbers and totals rows. normalizedCaption is the common key that matchingTarget,
 * findCaptions and isTotalsText compare through, and halfWidth feeds both it and readTypedNumber.
 * findCaptions calls matchingTarget on every cell it scans, so the target list must be known
 * before the captions can be found.
 */
#include "importsheet.h"

#include "cellformat.h"

#include "common/numtext.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Full-width ASCII (U+FF01 … U+FF5E) and the ideographic space as their
// half-width forms; the yuan sign as the yen sign it looks like.
QString halfWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // The full-width block sits 0xFEE0 above ASCII, so full-width 'Ａ' (U+FF21) minus 0xFEE0
        // gives U+0041 'A'.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = u' ';
        else if (u == 0xFFE5)
            c = QChar(char16_t(0x00A5));
    }
    return out;
}

// The other names clerks give the fixed columns, by TGZ field.
const QList<std::pair<QString, QStringList>> &synonyms()
{
    static const QList<std::pair<QString, QStringList>> table = {
        {u"EmpCode"_s, {u"工号"_s, u"员工编号"_s, u"职工编号"_s, u"编号"_s, u"员工工号"_s}},
        {u"EmpName"_s, {u"员工姓名"_s, u"职员姓名"_s}},
        {u"DepartName"_s, {u"部门名称"_s, u"所属部门"_s}},
        {u"ZWName"_s, {u"职位"_s, u"岗位"_s}},
        {u"MobileCode"_s, {u"手机"_s, u"手机号码"_s, u"电话"_s, u"联系电话"_s}},
        {u"BankNo"_s, {u"银行卡号"_s, u"卡号"_s, u"工资卡号"_s, u"账号"_s, u"帐号"_s, u"银行账号"_s}},
        {u"EMail"_s, {u"邮箱"_s, u"电子邮箱"_s, u"E-mail"_s, u"Email"_s}},
        {u"QM"_s, {u"备注"_s, u"签名"_s}},
        // Only where the records carry ID documents: without the column no target has the field.
        {u"IDNo"_s, {u"身份证号"_s, u"身份证号码"_s, u"证件号码"_s}},
        {u"IDType"_s, {u"证件类型"_s}},
    };
    return table;
}

// isGroupCaption compares these in normalized form, so a group caption typed with blanks or a
// full-width slash still counts.
const QStringList kGroups = {u"应发工资"_s, u"应扣/代扣工资"_s};

bool isGroupCaption(const QString &normalized)
{
    for (const QString &group : kGroups) {
        if (normalizedCaption(group) == normalized)
            return true;
    }
    return false;
}

} // namespace

QString normalizedCaption(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : halfWidth(text)) {
        if (!c.isSpace())
            out.append(c);
    }
    // Runs after halfWidth, so a full-width colon has already become ':' and is chopped as well.
    // For example, " 工 号： " becomes "工号".
    while (out.endsWith(u':'))
        out.chop(1);
    return out.toCaseFolded();
}

int matchingTarget(const QList<ImportTarget> &targets, const QString &caption)
{
    const QString name = normalizedCaption(caption);
    if (name.isEmpty())
        return -1;
    // Three passes in order of precedence: the whole caption, then the item name after the bar,
    // then the synonyms. A match in an earlier pass wins even when a later pass would name another
    // target.
    for (int t = 0; t < targets.size(); ++t) {
        if (normalizedCaption(targets.at(t).caption) == name)
            return t;
    }
    for (int t = 0; t < targets.size(); ++t) {
        const QString &full = targets.at(t).caption;
        // Only item captions carry a bar. When two groups hold an item of the same name, the
        // target listed first wins.
        const qsizetype bar = full.indexOf(u'|');
        if (bar >= 0 && normalizedCaption(full.mid(bar + 1)) == name)
            return t;
    }
    // The first synonym entry that names the caption decides. If no target has that field
    // (compared case-insensitively), the result is -1 and later entries are not tried.
    for (const auto &[field, names] : synonyms()) {
        const bool named = std::any_of(names.cbegin(), names.cend(),
                                       [&](const QString &s) { return normalizedCaption(s) == name; });
        if (!named)
            continue;
        for (int t = 0; t < targets.size(); ++t) {
            if (targets.at(t).field.compare(field, Qt::CaseInsensitive) == 0)
                return t;
        }
        return -1;
    }
    return -1;
}

SheetCaptions findCaptions(const SheetTable &sheet, const QList<ImportTarget> &targets)
{
    SheetCaptions found;
    const qsizetype width = sheet.columnCount();
    const auto padded = [&](qsizetype row) {
        QStringList cells = sheet.row(row);
        // Padding keeps names as wide as the sheet, so names.at(c) and items.at(c) in the grouped
        // loop stay in range.
        while (cells.size() < width)
            cells.append(QString());
        return cells;
    };
    qsizetype header = -1;
    bool grouped = false;
    // The scan stops after the row that set header, but every cell of that row is still checked.
    // Because a group caption also sets header, grouped is only true when the header row itself
    // holds one.
    for (qsizetype r = 0; r < std::min<qsizetype>(10, sheet.rowCount()) && header < 0; ++r) {
        for (const QString &cell : sheet.row(r)) {
            const QString name = normalizedCaption(cell);
            if (isGroupCaption(name))
                grouped = true;
            if (matchingTarget(targets, cell) >= 0 || isGroupCaption(name))
                header = r;
        }
    }
    if (header < 0) {
        // No caption row was found: headerRow stays 0 and firstDataRow stays 1.
        found.names = padded(0);
        return found;
    }
    found.headerRow = header;
    found.names = padded(header);
    found.firstDataRow = header + 1;
    if (!grouped)
        return found;
    // The styled export: a group caption spans its items, the fixed captions
    // span both rows.
    const QStringList items = padded(header + 1);
    QString group;
    // The group carries right across empty top cells and is reset by a non-group caption. For
    // example, top ["姓名","应发工资","",""] over items ["","基本工资","奖金",""] gives "姓名", "应发工资|基本工资",
    // "应发工资|奖金", and "" for the last column.
    for (qsizetype c = 0; c < width; ++c) {
        const QString top = found.names.at(c);
        if (!top.isEmpty())
            group = isGroupCaption(normalizedCaption(top)) ? top.trimmed() : QString();
        if (!group.isEmpty() && !items.at(c).isEmpty())
            found.names[c] = group + u'|' + items.at(c).trimmed();
        else if (top.isEmpty())
            found.names[c] = items.at(c);
    }
    // Data starts below both caption rows.
    found.firstDataRow = header + 2;
    return found;
}

std::optional<double> readTypedNumber(const QString &text)
{
    // The typed forms are tried only when the plain rule fails.
    if (const std::optional<double> plain = parsePlainNumber(text))
        return plain;
    QString s;
    for (QChar c : halfWidth(text)) {
        if (!c.isSpace())
            s.append(c);
    }
    QString sign;
    // A sign may stand before or after the currency, so "-¥5" and "¥-5" both read. A second sign
    // left in s is rejected at the check below.
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        sign = s.left(1);
        s.remove(0, 1);
    }
    // Only the first matching prefix is removed, and the match ignores case, so "rmb" works too. A
    // full-width ￥ already became ¥ in halfWidth.
    for (const QString &currency : {u"RMB"_s, u"¥"_s, u"$"_s}) {
        if (s.startsWith(currency, Qt::CaseInsensitive)) {
            s.remove(0, currency.size());
            break;
        }
    }
    if (sign.isEmpty() && (s.startsWith(u'-') || s.startsWith(u'+'))) {
        sign = s.left(1);
        s.remove(0, 1);
    }
    if (s.endsWith(u"元"_s))
        s.chop(1);
    if (s.contains(u',')) {
        // Groups must be 1–3 digits followed by groups of exactly three: "5,200.50" reads as
        // 5200.50, while "52,00" gives no value.
        static const QRegularExpression grouped(u"^\\d{1,3}(,\\d{3})+(\\.\\d*)?$"_s);
        if (!grouped.match(s).hasMatch())
            return std::nullopt;
        s.remove(u',');
    }
    if (s.isEmpty() || s.contains(u'+') || s.contains(u'-'))
        return std::nullopt;
    return readNumberText(sign + s);
}

bool isTotalsText(const QString &text)
{
    // Each of the words ends in 计, which the normalizing leaves as it is.
    if (!text.contains(u'计'))
        return false;
    // A substring test, so "部门小计" and "合计：" both mark totals rows.
    const QString s = normalizedCaption(text);
    return s.contains(u"合计"_s) || s.contains(u"总计"_s) || s.contains(u"小计"_s);
}

QString columnLetters(qsizetype column)
{
    QString letters;
    // Bijective base 26. Column 0 gives n=1 and "A", column 25 gives "Z", and column 26 gives
    // n=27: 26%26=0 yields 'A', then n=1 prefixes another 'A', making "AA".
    for (qsizetype n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters;
}

} // namespace quor
