#include "engine/xlsx_xml_p.h"

#include "engine/xlsx_errors_p.h"

namespace engine {

XlsxXml::XlsxXml(const QString &text) : QXmlStreamReader(text)
{
    setNamespaceProcessing(false);
}

bool XlsxXml::next()
{
    if (atEnd() && !hasError())
        return false;
    readNext();
    if (hasError())
        failXlsx(XlsxFault::BadXml);
    return true;
}

bool XlsxXml::isPhoneticRun() const
{
    return name() == u"rPh";
}

std::optional<QStringView> attributeOf(const QXmlStreamAttributes &attributes, QStringView qualifiedName)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.qualifiedName() == qualifiedName)
            return attribute.value();
    }
    return std::nullopt;
}

}  // namespace engine
