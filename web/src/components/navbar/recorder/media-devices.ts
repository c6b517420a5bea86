// The web view's cameras and microphones, and the camera captures of the preview.

/** A device as the teacher chooses it. */
export interface MediaType {
  label: string;
  deviceId: string;
}

/** The device state and handlers the top bar keeps for the recorder. */
export interface RecorderDeviceProps {
  cameraActive: boolean;
  listCamera: MediaType[];
  selectedCamera: MediaType | null;
  onCameraClick: (active: boolean) => void;
  onCameraSelect: (camera: MediaType) => void;
  audioActive: boolean;
  listAudio: MediaType[];
  selectedAudio: MediaType | null;
  onAudioClick: (active: boolean) => void;
  onAudioSelect: (audio: MediaType) => void;
}

async function devicesOf(kind: MediaDeviceKind) {
  return (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === kind);
}

async function listDevices(kind: MediaDeviceKind): Promise<MediaType[]> {
  if (!navigator.mediaDevices?.enumerateDevices) return [];
  let devices = await devicesOf(kind);
  // The web view names its devices only once the page has been granted a capture of that kind:
  // a capture is opened and closed at once, then the list is read again.
  if (devices.length > 0 && devices.every((d) => d.deviceId === "")) {
    try {
      const stream = await navigator.mediaDevices.getUserMedia(
        kind === "videoinput" ? { video: true } : { audio: true },
      );
      for (const track of stream.getTracks()) track.stop();
      devices = await devicesOf(kind);
    } catch {
      return [];
    }
  }
  return devices.filter((d) => d.deviceId !== "").map((d) => ({ label: d.label, deviceId: d.deviceId }));
}

/** The cameras, in the order the web view lists them. */
export function getCameraList(): Promise<MediaType[]> {
  return listDevices("videoinput");
}

/** The microphones, in the order the web view lists them. */
export function getAudioList(): Promise<MediaType[]> {
  return listDevices("audioinput");
}

const cameraStreams = new Map<string, Set<MediaStream>>();
const waitingForRelease = new Set<() => void>();

/** A capture of the camera `deviceId`, remembered so `stopCameraStream` can end it. */
export async function openCameraStream(deviceId: string): Promise<MediaStream> {
  const stream = await navigator.mediaDevices.getUserMedia({ video: { deviceId: { exact: deviceId } }, audio: false });
  const set = cameraStreams.get(deviceId) ?? new Set<MediaStream>();
  set.add(stream);
  cameraStreams.set(deviceId, set);
  return stream;
}

function endTracks(deviceId: string, stream: MediaStream) {
  const set = cameraStreams.get(deviceId);
  // Ended already (by the preview and by the switch).
  if (!set?.delete(stream)) return;
  for (const track of stream.getTracks()) track.stop();
  if (set.size === 0) cameraStreams.delete(deviceId);
  if (cameraStreams.size > 0) return;
  for (const done of [...waitingForRelease]) done();
  waitingForRelease.clear();
}

/**
 * Ends a capture in a later task. Whoever shows it lets go of it first (the picture element's
 * `srcObject` cleared): ending a camera track while the web view's media pipeline still draws it
 * can leave the page's main thread waiting on that pipeline for good.
 */
export function closeStream(deviceId: string, stream: MediaStream): void {
  window.setTimeout(() => endTracks(deviceId, stream), 0);
}

/** Ends every capture of the preview for that camera (in a later task, as `closeStream`). */
export function stopCameraStream(deviceId: string): void {
  for (const stream of cameraStreams.get(deviceId) ?? []) closeStream(deviceId, stream);
}

/** Settles once no camera capture of the preview is open (at once when none is). */
export function cameraStreamsEnded(): Promise<void> {
  if (cameraStreams.size === 0) return Promise.resolve();
  return new Promise((resolve) => waitingForRelease.add(resolve));
}
