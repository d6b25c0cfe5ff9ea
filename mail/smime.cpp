/*
 * Decodes a CMS structure and sorts it by content type: signed data yields its embedded content,
 * enveloped data only its kind.
 */
#include "mail/smime_p.h"

#include <openssl/cms.h>
#include <openssl/objects.h>

#include <memory>

namespace mail {

namespace {

struct FreeCms {
    void operator()(CMS_ContentInfo *cms) const { CMS_ContentInfo_free(cms); }
};

}  // namespace

SmimeBody openSmime(const QByteArray &der)
{
    // d2i_CMS_ContentInfo moves the pointer it is given, so it gets a local one.
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    const std::unique_ptr<CMS_ContentInfo, FreeCms> cms(d2i_CMS_ContentInfo(nullptr, &data, long(der.size())));
    if (!cms)
        return {};
    switch (OBJ_obj2nid(CMS_get0_type(cms.get()))) {
    case NID_pkcs7_signed: {
        ASN1_OCTET_STRING **content = CMS_get0_content(cms.get());
        // A detached signature carries no content, so it ends up Unreadable like a
        // certificates-only structure.
        if (!content || !*content || ASN1_STRING_length(*content) <= 0)
            return {};
        // The bytes are copied because cms frees its own on return.
        return {SmimeBody::Signed, QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(*content)),
                                              ASN1_STRING_length(*content))};
    }
    case NID_pkcs7_enveloped:
    case NID_id_smime_ct_authEnvelopedData:
        return {SmimeBody::Encrypted, {}};
    default:
        return {};
    }
}

}  // namespace mail
