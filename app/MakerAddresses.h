// The maker's addresses that the program's links open, kept in one place.
#pragma once

namespace maker {

constexpr const char* WebSite = "http://www.ostrand.example/";
constexpr const char* ProductsPage = "http://www.ostrand.example/productseng.htm";
constexpr const char* MailAddress = "info@ostrand.example";

}  // namespace maker
