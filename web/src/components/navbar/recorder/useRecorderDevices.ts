import { useCallback, useEffect, useState } from "react";
import { getAudioList, getCameraList, stopCameraStream, type MediaType } from "./media-devices";

/** The top bar's camera and microphone switches, lists and choices for the recorder. */
export function useRecorderDevices() {
  const [isCamActive, setCamActive] = useState(false);
  const [cameraList, setCameraList] = useState<MediaType[]>([]);
  const [selectedCamera, setSelectedCamera] = useState<MediaType | null>(null);
  const [isAudioActive, setAudioActive] = useState(false);
  const [audioDevices, setAudioDevices] = useState<MediaType[]>([]);
  const [selectedAudioDevice, setSelectedAudioDevice] = useState<MediaType | null>(null);

  // While a switch is on (and when the choice changes), the list is read again; an empty list changes nothing.
  useEffect(() => {
    if (!isCamActive) return;
    let gone = false;
    getCameraList().then(
      (list) => {
        if (gone || list.length === 0) return;
        setCameraList(list);
        setSelectedCamera((chosen) => chosen ?? list[0]!);
      },
      (error: unknown) => console.error(error),
    );
    return () => {
      gone = true;
    };
  }, [isCamActive, selectedCamera]);

  useEffect(() => {
    if (!isAudioActive) return;
    let gone = false;
    getAudioList().then(
      (list) => {
        if (gone || list.length === 0) return;
        setAudioDevices(list);
        setSelectedAudioDevice((chosen) => chosen ?? list[0]!);
      },
      (error: unknown) => console.error(error),
    );
    return () => {
      gone = true;
    };
  }, [isAudioActive, selectedAudioDevice]);

  useEffect(() => {
    if (!isCamActive && selectedCamera) stopCameraStream(selectedCamera.deviceId);
  }, [isCamActive, selectedCamera]);

  const onCameraClick = useCallback((active: boolean) => setCamActive(active), []);
  const onAudioClick = useCallback((active: boolean) => setAudioActive(active), []);

  return {
    showPreview: isCamActive && selectedCamera !== null,
    recorderProps: {
      cameraActive: isCamActive,
      listCamera: cameraList,
      selectedCamera,
      onCameraClick,
      onCameraSelect: setSelectedCamera,
      audioActive: isAudioActive,
      listAudio: audioDevices,
      selectedAudio: selectedAudioDevice,
      onAudioClick,
      onAudioSelect: setSelectedAudioDevice,
    },
  };
}
