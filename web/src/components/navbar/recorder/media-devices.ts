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

/** A capture of the camera `deviceId`, remembered so `stopCameraStream` can end it. */
export async function openCameraStream(deviceId: string): Promise<MediaStream> {
  const stream = await navigator.mediaDevices.getUserMedia({ video: { deviceId: { exact: deviceId } }, audio: false });
  const set = cameraStreams.get(deviceId) ?? new Set<MediaStream>();
  set.add(stream);
  cameraStreams.set(deviceId, set);
  return stream;
}

export function closeStream(deviceId: string, stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
  cameraStreams.get(deviceId)?.delete(stream);
}

/** Ends every capture of the preview for that camera. */
export function stopCameraStream(deviceId: string): void {
  const set = cameraStreams.get(deviceId);
  if (!set) return;
  for (const stream of set) for (const track of stream.getTracks()) track.stop();
  cameraStreams.delete(deviceId);
}

/** Ends every camera capture of the preview, whatever the device. */
export function stopAllCameraStreams(): void {
  for (const id of [...cameraStreams.keys()]) stopCameraStream(id);
}
