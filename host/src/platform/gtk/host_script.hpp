#pragma once
// The script injected at document start into the main frame. Its `window.varnelHost`
// is the page's only way to reach the host, and its presence tells the page it runs
// inside the desktop app.

namespace varnel::gtk {

inline constexpr const char* k_host_script = R"JS((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'varnelHost')) return;
  const base = 'vt-ipc://localhost/';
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
    if (!response.ok) throw new Error(text);
    return text === '' ? null : JSON.parse(text);
  }

  function invoke(command, args) {
    return call(command, {
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args === undefined || args === null ? {} : args),
    });
  }

  function invokeRaw(command, body, headers) {
    const all = {};
    for (const [name, value] of Object.entries(headers || {})) {
      if (name.toLowerCase() !== 'content-type') all[name] = String(value);
    }
    all['Content-Type'] = 'application/octet-stream';
    return call(command, { headers: all, body });
  }

  Object.defineProperty(window, 'varnelHost', {
    value: Object.freeze({ invoke, invokeRaw }),
    writable: false, enumerable: false, configurable: false,
  });
})();)JS";

}  // namespace varnel::gtk
