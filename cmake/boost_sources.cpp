// Boost.JSON compiled from its headers (ZARV_BOOST_HEADER_ONLY), once for the whole program.
#include <boost/json/src.hpp>
