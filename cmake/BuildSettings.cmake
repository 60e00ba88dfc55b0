# Settings that must match the service the client talks to. Their defaults are
# the demo service's development values (tools/demo-service/dev-settings.json);
# a release build passes the service's own values with -D.
set(_dev_dir ${CMAKE_SOURCE_DIR}/tools/demo-service)
file(READ ${_dev_dir}/dev-settings.json _dev_json)

function(vorn_setting name doc)
  string(JSON _default GET "${_dev_json}" ${name})
  set(${name} "${_default}" CACHE STRING "${doc}")
endfunction()

vorn_setting(VORN_CONFIG_URL "Address of the encrypted remote configuration document")
vorn_setting(VORN_CONFIG_AES_KEY "AES-256 key of the configuration document, 64 hex digits")
vorn_setting(VORN_CONFIG_AES_IV "AES IV of the configuration document, 32 hex digits")
vorn_setting(VORN_RSA_PUBLIC_KEY_PEM "Path of the service's RSA public key (PEM SubjectPublicKeyInfo)")
vorn_setting(VORN_CHALLENGE_KEY "Challenge key text of the key exchange, 64 characters")
vorn_setting(VORN_APP_SIGNATURE "Value of the X-App-Signature header")
vorn_setting(VORN_META_KEY_SEED "Default key seed of the metadata decryptor")
vorn_setting(VORN_META_KEY_SALT "Default key salt of the metadata decryptor")
vorn_setting(VORN_FALLBACK_URL "Page shown when the service cannot be reached")
vorn_setting(VORN_INSTALLER_PUBLISHER
  "Subject common name of the certificate that signs update installers (release: the publisher's)")

if(NOT IS_ABSOLUTE "${VORN_RSA_PUBLIC_KEY_PEM}")
  set(_pem_path ${_dev_dir}/${VORN_RSA_PUBLIC_KEY_PEM})
else()
  set(_pem_path ${VORN_RSA_PUBLIC_KEY_PEM})
endif()
file(READ ${_pem_path} VORN_RSA_PUBLIC_KEY_PEM_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pem_path} ${_dev_dir}/dev-settings.json)

string(LENGTH "${VORN_CONFIG_AES_KEY}" _len)
if(NOT _len EQUAL 64)
  message(FATAL_ERROR "VORN_CONFIG_AES_KEY must be 64 hex digits")
endif()
string(LENGTH "${VORN_CONFIG_AES_IV}" _len)
if(NOT _len EQUAL 32)
  message(FATAL_ERROR "VORN_CONFIG_AES_IV must be 32 hex digits")
endif()
string(LENGTH "${VORN_CHALLENGE_KEY}" _len)
if(NOT _len EQUAL 64)
  message(FATAL_ERROR "VORN_CHALLENGE_KEY must be 64 characters")
endif()

set(VORN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings_defaults.h.in
               ${VORN_GENERATED_DIR}/vorn/build_settings_defaults.h @ONLY)

# Development settings file location, for the demo service and the tests.
add_library(vorn_build_settings INTERFACE)
target_include_directories(vorn_build_settings INTERFACE ${VORN_GENERATED_DIR})
target_compile_definitions(vorn_build_settings INTERFACE
  VORN_DEV_SETTINGS_DIR="${_dev_dir}")
