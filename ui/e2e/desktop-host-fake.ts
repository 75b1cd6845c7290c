// The desktop host's commands as a page inside it sees them, for specs that save media: a
// chosen folder that keeps every file. Like the real host, a save from the service downloads
// the item itself with the page's token, and answers the size it received.

export interface FakeHostOptions {
  folder: string;
  deviceName: string;
}

/** Installs `window.varnelHost`; pass it to `page.addInitScript` with its options. */
export function fakeDesktopHost({ folder, deviceName }: FakeHostOptions): void {
  const written: string[] = [];
  (window as unknown as { __written: string[] }).__written = written;
  window.varnelHost = {
    async invoke(command: string) {
      switch (command) {
        case 'archive_get_folder':
        case 'archive_choose_folder':
          return folder;
        case 'device_name':
          return deviceName;
        case 'autostart_get':
          return false;
        case 'archive_free_space':
          return 500 * 1024 ** 3;
        default:
          throw new Error(`not in this test: ${command}`);
      }
    },
    async invokeRaw(command: string, body: ArrayBuffer | Uint8Array | Blob, headers: Record<string, string>) {
      const path = decodeURIComponent(headers['x-archive-path'] ?? '');
      let size = body instanceof Blob ? body.size : body.byteLength;
      if (command === 'archive_save_from_service') {
        const answer = await fetch(location.origin + decodeURIComponent(headers['x-download-path'] ?? ''), {
          headers: { Authorization: `Bearer ${headers['x-access-token'] ?? ''}` },
        });
        if (!answer.ok) throw Object.assign(new Error(await answer.text()), { status: answer.status });
        size = (await answer.arrayBuffer()).byteLength;
      }
      written.push(path);
      return { size, sha256: '', path: `${folder}/${path}` };
    },
  };
}
