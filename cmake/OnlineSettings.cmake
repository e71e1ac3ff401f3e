# The online endpoints and the request-signing secret belong to whoever ships
# the plug-in, so they come from the build and never from the repository. All
# are empty by default: a build without them has its online features off.
#
# The secret is read from a file named by TARQUELL_SIGNING_SECRET_FILE, so it
# never appears on a command line, in CMakeCache.txt or in the compiler's
# command lines; it is written only into a generated source below the build
# folder (readable by its owner only) and is never printed.
set(TARQUELL_API_BASE_URL "" CACHE STRING "Preset service API base URL (https, no trailing slash)")
set(TARQUELL_TOKEN_PATH "" CACHE STRING "Path of the preset service's credential exchange")
set(TARQUELL_CREDENTIAL_FIELD "" CACHE STRING "JSON key of the account credential in the token request")
set(TARQUELL_UPDATE_FEED_URL "" CACHE STRING "Full https URL of the update manifest")
set(TARQUELL_ACCOUNT_PAGE_URL "" CACHE STRING "The account web page of the preset service")
set(TARQUELL_SIGNING_SECRET_FILE "" CACHE FILEPATH "File holding the 64-character request-signing secret")

# A C++ byte list for a text: no quoting or escaping can go wrong, and the
# values do not show up as plain strings in the generated source.
function(tarquell_bytes_of text out)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    set(${out} "${bytes}0" PARENT_SCOPE)
endfunction()

set(tarquell_signing_secret "")
if(TARQUELL_SIGNING_SECRET_FILE)
    if(NOT EXISTS "${TARQUELL_SIGNING_SECRET_FILE}")
        message(FATAL_ERROR "TARQUELL_SIGNING_SECRET_FILE names a file that does not exist")
    endif()
    file(READ "${TARQUELL_SIGNING_SECRET_FILE}" tarquell_signing_secret)
    string(STRIP "${tarquell_signing_secret}" tarquell_signing_secret)
    # Reconfigure when the file changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TARQUELL_SIGNING_SECRET_FILE}")
endif()

tarquell_bytes_of("${TARQUELL_API_BASE_URL}" TQ_API_BASE_URL_BYTES)
tarquell_bytes_of("${tarquell_signing_secret}" TQ_SIGNING_SECRET_BYTES)
tarquell_bytes_of("${TARQUELL_TOKEN_PATH}" TQ_TOKEN_PATH_BYTES)
tarquell_bytes_of("${TARQUELL_CREDENTIAL_FIELD}" TQ_CREDENTIAL_FIELD_BYTES)
tarquell_bytes_of("${TARQUELL_UPDATE_FEED_URL}" TQ_UPDATE_FEED_URL_BYTES)
tarquell_bytes_of("${TARQUELL_ACCOUNT_PAGE_URL}" TQ_ACCOUNT_PAGE_URL_BYTES)
set(tarquell_signing_secret "")

set(TARQUELL_ONLINE_SETTINGS_SOURCE "${CMAKE_BINARY_DIR}/generated/BuildOnlineSettings.cpp")
configure_file("${PROJECT_SOURCE_DIR}/cmake/BuildOnlineSettings.cpp.in" "${TARQUELL_ONLINE_SETTINGS_SOURCE}"
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
