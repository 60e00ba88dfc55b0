#include "platform/system/authenticode_check.h"

#if defined(_WIN32)
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>
#endif

namespace vorn::platform {

bool isExpectedPublisher(const std::wstring& signer, const std::wstring& publisher) {
  return !publisher.empty() && signer == publisher;
}

#if defined(_WIN32)

namespace {

// The common name of the certificate's subject; "" when it has none.
std::wstring subjectCommonName(PCCERT_CONTEXT certificate) {
  char commonNameOid[] = szOID_COMMON_NAME;
  const DWORD length = CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonNameOid,
                                          nullptr, 0);
  if (length <= 1) return {};
  std::vector<wchar_t> name(length);
  CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonNameOid, name.data(), length);
  return std::wstring(name.data());
}

// The certificate that signed the file, from the state of a verification that succeeded.
PCCERT_CONTEXT signerCertificate(HANDLE state) {
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
  if (provider == nullptr) return nullptr;
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr) return nullptr;
  CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0);
  return certificate != nullptr ? certificate->pCert : nullptr;
}

}  // namespace

bool hasTrustedSignatureOf(const std::wstring& path, void* file, const std::wstring& publisher) {
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof(fileInfo);
  fileInfo.pcwszFilePath = path.c_str();
  fileInfo.hFile = static_cast<HANDLE>(file);
  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  // Every certificate of the chain, the signer's up to the root's issuer, is checked against
  // its issuer's revocation list; a status that cannot be learnt fails the check.
  data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  bool trusted = false;
  if (status == ERROR_SUCCESS) {
    const PCCERT_CONTEXT signer = signerCertificate(data.hWVTStateData);
    trusted = signer != nullptr && isExpectedPublisher(subjectCommonName(signer), publisher);
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return trusted;
}

#endif

}  // namespace vorn::platform
