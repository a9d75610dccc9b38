#include "smtptestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPython = u"/usr/bin/python3"_s;
const QString kScript = QStringLiteral(QUOR_SMTP_TEST_SERVER);

} // namespace

SmtpTestServer::SmtpTestServer(const QStringList &options)
{
    m_process.start(kPython, QStringList{kScript, u"serve"_s, m_dir.path()} + options);
    if (!m_process.waitForStarted(10000))
        return;
    QByteArray output;
    while (!output.contains('\n') && m_process.waitForReadyRead(15000))
        output += m_process.readAllStandardOutput();
    if (output.startsWith("READY "))
        m_port = output.mid(6).trimmed().toInt();
    else
        qWarning("test SMTP server did not start: %s", m_process.readAllStandardError().constData());
}

SmtpTestServer::~SmtpTestServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QStringList SmtpTestServer::logins() const
{
    QFile file(m_dir.filePath(u"logins.txt"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QList<QJsonObject> SmtpTestServer::received() const
{
    QList<QJsonObject> messages;
    const QStringList metas = QDir(m_dir.path()).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
    for (const QString &meta : metas) {
        QFile file(m_dir.filePath(meta));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject envelope = QJsonDocument::fromJson(file.readAll()).object();
        QProcess parser;
        parser.start(kPython, {kScript, u"parse"_s, m_dir.filePath(meta.chopped(5) + u".eml"_s)});
        parser.waitForFinished(30000);
        QJsonObject message = QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
        if (message.isEmpty())
            qWarning("cannot parse %s: %s", qPrintable(meta), parser.readAllStandardError().constData());
        message.insert(u"meta"_s, envelope);
        messages.append(message);
    }
    return messages;
}
