#pragma once
// The script injected at document start into the main frame. Its `window.varnelHost`
// is the page's only way to reach the host, and its presence tells the page it runs
// inside the desktop app.

#include <string>

#include "product/product.hpp"

namespace varnel::gtk {

// A function of the bridge's base address, called with it by host_script().
inline constexpr const char* k_host_script_function = R"JS(((base) => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'varnelHost')) return;
  const nativeFetch = window.fetch.bind(window);

  async function call(command, init) {
    if (typeof command !== 'string' || command === '') throw new Error('');
    let response;
    try {
      response = await nativeFetch(base + encodeURIComponent(command), {
        method: 'POST', cache: 'no-store', credentials: 'omit', ...init,
      });
    } catch (_) {
      // The transport failed; the host gave no text.
      throw new Error('');
    }
    const text = await response.text();
    if (!response.ok) {
      // The status tells the page a service's refusal (401) from the host's own failures.
      const failure = new Error(text);
      failure.status = response.status;
      throw failure;
    }
    return text === '' ? null : JSON.parse(text);
  }

  // The host reads the body into one buffer of this size.
  function lengthOf(body) {
    if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body.byteLength;
    return null;
  }

  function invoke(command, args) {
    const body = new TextEncoder().encode(
      JSON.stringify(args === undefined || args === null ? {} : args));
    return call(command, {
      headers: { 'Content-Type': 'application/json', 'x-vt-body-length': String(body.byteLength) },
      body,
    });
  }

  async function invokeRaw(command, body, headers) {
    // WebKit hands a Blob body to a custom scheme as an unreadable stream: send its bytes.
    if (body instanceof Blob) body = new Uint8Array(await body.arrayBuffer());
    const all = {};
    for (const [name, value] of Object.entries(headers || {})) {
      const lowered = name.toLowerCase();
      if (lowered !== 'content-type' && lowered !== 'x-vt-body-length') all[name] = String(value);
    }
    all['Content-Type'] = 'application/octet-stream';
    const length = lengthOf(body);
    if (length !== null) all['x-vt-body-length'] = String(length);
    return call(command, { headers: all, body });
  }

  Object.defineProperty(window, 'varnelHost', {
    value: Object.freeze({ invoke, invokeRaw }),
    writable: false, enumerable: false, configurable: false,
  });
}))JS";

inline std::string host_script() {
  // Appended in place: GCC 12 misreads a chain of `+` on a long literal as out of bounds.
  std::string script(k_host_script_function);
  script += "('";
  script += k_bridge_origin;
  script += "/');";
  return script;
}

}  // namespace varnel::gtk
